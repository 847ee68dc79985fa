/*
 * Draws the icon as a function of position rather than of pixels: sampleAt gives the colour at one
 * point of the unit square, and drawIcon calls it on a grid of points inside each pixel and
 * averages the results. sampleAt asks insideTile first, then paints from back to front with sky or
 * floorAt, ringAt and shipAt. Of the shapes, only the ring's stroke depends on the pixel size.
 * Colours stay floats on a 0..255 scale until toByte rounds them.
 */
#include "tools/icon/icon_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace icon {
namespace {

struct Color {
    float r, g, b;
};

struct Point {
    float u, v; // 0..1 across and down the icon
};

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color scale(Color c, float s) {
    return {c.r * s, c.g * s, c.b * s};
}

constexpr float margin = 0.03f;
constexpr float cornerRadius = 0.2f;
constexpr float horizon = 0.5f;
constexpr Point ringCentre = {0.5f, 0.47f};
constexpr float ringHalfWidth = 0.41f;
constexpr float ringHalfHeight = 0.14f;

constexpr Color skyTop = {22.0f, 32.0f, 60.0f};
constexpr Color skyHorizon = {60.0f, 82.0f, 124.0f};
constexpr Color stoneLight = {168.0f, 148.0f, 122.0f};
constexpr Color stoneDark = {118.0f, 102.0f, 86.0f};
constexpr Color grout = {52.0f, 46.0f, 42.0f};
constexpr Color hullLit = {214.0f, 220.0f, 228.0f};
constexpr Color hullShade = {120.0f, 130.0f, 146.0f};
constexpr Color cockpit = {96.0f, 178.0f, 236.0f};
constexpr Color engine = {255.0f, 176.0f, 64.0f};
constexpr Color ringColor = {246.0f, 184.0f, 52.0f};

// Folds the point into one quadrant and keeps only what reaches beyond the inner square, so
// straight edges and round corners need a single test. inner is 0.27: at v = 0.5, u = 0.03 gives
// dx = 0.2 and dy = 0, which is the tile's left edge.
bool insideTile(Point p) {
    const float inner = 0.5f - margin - cornerRadius;
    const float dx = std::max(std::fabs(p.u - 0.5f) - inner, 0.0f);
    const float dy = std::max(std::fabs(p.v - 0.5f) - inner, 0.0f);
    return dx * dx + dy * dy <= cornerRadius * cornerRadius;
}

float ellipseValue(Point p, Point centre, float halfWidth, float halfHeight) {
    const float x = (p.u - centre.u) / halfWidth;
    const float y = (p.v - centre.v) / halfHeight;
    return x * x + y * y;
}

float cross(Point a, Point b, Point p) {
    return (b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u);
}

// Inside the triangle the three cross products share a sign, so the corners may come in either
// winding. A zero counts for neither sign, which makes points on an edge inside.
bool insideTriangle(Point p, Point a, Point b, Point c) {
    const float d1 = cross(a, b, p);
    const float d2 = cross(b, c, p);
    const float d3 = cross(c, a, p);
    const bool negative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool positive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(negative && positive);
}

Color sky(Point p) {
    return mix(skyTop, skyHorizon, std::clamp((p.v - margin) / (horizon - margin), 0.0f, 1.0f));
}

// The floor in perspective: depth from the row, stone tiles one unit wide
// with grout, a spot light ahead of the viewer, fog towards the horizon.
Color floorAt(Point p) {
    // p.v must be greater than horizon, or this divides by zero or turns negative. sampleAt starts
    // the floor at 0.504, where depth is 40; at the tile's bottom edge, v = 0.97, it is about
    // 0.34.
    const float depth = 0.16f / (p.v - horizon);
    const float x = (p.u - 0.5f) * depth * 2.4f;
    const float z = depth + 0.35f;
    // floor, unlike a cast, keeps fx within 0..1 left of the middle, where x is negative: x = -0.3
    // gives cell -1 and fx = 0.7.
    const float cellX = std::floor(x);
    const float cellZ = std::floor(z);
    const float fx = x - cellX;
    const float fz = z - cellZ;
    // The sum can be negative, and % 2 then yields -1 for odd cells, hence the comparison with 0
    // instead of 1.
    const bool odd = static_cast<long>(cellX + cellZ) % 2 != 0;
    Color stone = odd ? stoneDark : stoneLight;
    if (fx < 0.05f || fz < 0.05f) {
        stone = grout;
    }
    const float lx = x;
    const float lz = z - 1.9f;
    // Peaks at 1.25 where x = 0 and z = 1.9, which the next step cuts to 1.15, and falls towards
    // 0.3 far away.
    const float light = 0.3f + 0.95f / (1.0f + (lx * lx + lz * lz) * 0.8f);
    const Color lit = scale(stone, std::min(light, 1.15f));
    // No fog up to depth 1 (v = 0.66) and full fog from depth 6 (v about 0.527), so the floor
    // meets the sky in the sky's own horizon colour.
    const float fog = std::clamp((depth - 1.0f) / 5.0f, 0.0f, 1.0f);
    Color c = mix(lit, skyHorizon, fog);
    if (ellipseValue(p, {0.5f, 0.8f}, 0.22f, 0.05f) <= 1.0f) {
        c = scale(c, 0.55f);
    }
    return c;
}

// The ship, an arrowhead seen from behind and above: a lit and a shaded half
// either side of its ridge, a cockpit near the nose and the engine's glow.
bool shipAt(Point p, Color& out) {
    constexpr Point nose = {0.79f, 0.29f};
    constexpr Point rightWing = {0.67f, 0.6f};
    constexpr Point tail = {0.5f, 0.5f};
    constexpr Point leftWing = {0.22f, 0.56f};
    // Tested before the hull, so the glow covers the tail and can reach past the hull's outline.
    // out is written only when the result is true.
    if (ellipseValue(p, tail, 0.045f, 0.035f) <= 1.0f) {
        out = engine;
        return true;
    }
    // The ridge from nose to tail belongs to both triangles; testing this half first gives it the
    // lit colour.
    const bool lit = insideTriangle(p, nose, tail, leftWing);
    if (!lit && !insideTriangle(p, nose, rightWing, tail)) {
        return false;
    }
    out = lit ? hullLit : hullShade;
    // Reached only for points on the hull, so the cockpit never spills over its edge.
    if (ellipseValue(p, {0.67f, 0.395f}, 0.05f, 0.028f) <= 1.0f) {
        out = cockpit;
    }
    return true;
}

// The orbit ring's stroke, at least about one pixel thick at small sizes, and
// an arrowhead on its front showing the way around.
bool ringAt(Point p, float stroke, bool front) {
    if ((p.v >= ringCentre.v) != front) {
        return false;
    }
    // The band lies between two ellipses whose half axes are stroke larger and smaller, so it is 2
    // * stroke wide where it crosses the axes.
    const float outer =
        ellipseValue(p, ringCentre, ringHalfWidth + stroke, ringHalfHeight + stroke);
    const float inner =
        ellipseValue(p, ringCentre, ringHalfWidth - stroke, ringHalfHeight - stroke);
    if (outer <= 1.0f && inner >= 1.0f) {
        return true;
    }
    return front && insideTriangle(p, {0.72f, 0.64f}, {0.79f, 0.52f}, {0.86f, 0.6f});
}

Color sampleAt(Point p, float stroke, bool& covered) {
    covered = insideTile(p);
    if (!covered) {
        return {0.0f, 0.0f, 0.0f};
    }
    // The small offset keeps floorAt away from its division by zero at the horizon.
    Color c = p.v < horizon + 0.004f ? sky(p) : floorAt(p);
    // The order makes the depth: the dimmed far half of the ring goes under the ship, the near
    // half over it.
    if (ringAt(p, stroke, false)) {
        c = scale(ringColor, 0.7f);
    }
    Color hull{};
    if (shipAt(p, hull)) {
        c = hull;
    }
    if (ringAt(p, stroke, true)) {
        c = ringColor;
    }
    return c;
}

// Clamping comes before the cast because an out-of-range float has no defined byte value. Adding
// 0.5 rounds to nearest, and 255.5 still truncates to 255.
std::uint8_t toByte(float value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

} // namespace

RgbaImage drawIcon(int size) {
    constexpr int samples = 6;
    RgbaImage image;
    image.width = size;
    image.height = size;
    // resize fills with zeros, so pixels without a covered sample stay fully transparent.
    image.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const float pixel = 1.0f / static_cast<float>(size);
    // The pixel term wins up to size 33: at 16 the stroke is 0.0375, a band of 1.2 pixels.
    const float stroke = std::max(0.018f, 0.6f * pixel);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Color sum{0.0f, 0.0f, 0.0f};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Point p = {
                        (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / samples) * pixel,
                        (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / samples) *
                            pixel};
                    bool inside = false;
                    const Color c = sampleAt(p, stroke, inside);
                    if (inside) {
                        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                        ++covered;
                    }
                }
            }
            std::uint8_t* out = image.pixels.data() +
                                (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                 static_cast<std::size_t>(x)) *
                                    4;
            // The colour is divided by the covered samples alone, so the tile's edge is not
            // darkened by the empty ones; coverage goes into alpha instead. With 9 of 36 samples
            // covered, alpha is 63.75, stored as 64.
            if (covered > 0) {
                const float n = static_cast<float>(covered);
                out[0] = toByte(sum.r / n);
                out[1] = toByte(sum.g / n);
                out[2] = toByte(sum.b / n);
                out[3] = toByte(255.0f * n / (samples * samples));
            }
        }
    }
    return image;
}

} // namespace icon
