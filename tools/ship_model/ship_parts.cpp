#include "tools/ship_model/ship_parts.h"

#include "tools/ship_model/exact_trig.h"

#include <cmath>

namespace ship_model {
namespace {

// The fuselage runs from the nose tip to the flat tail plate.
constexpr double noseZ = -5.2, tailZ = 3.4;
constexpr int fuselageStations = 36, fuselageSegments = 44;
constexpr double nacelleX = 1.45, nacelleY = -0.08;
constexpr int nacelleSegments = 32, nozzleFacets = 16;

struct Station {
    double z, radius;
};

// A ring of the given radius about an axis parallel to Z through (cx, cy).
std::vector<Vec3> circle(double cx, double cy, double z, double radius, int segments) {
    std::vector<Vec3> ring;
    for (int j = 0; j < segments; ++j) {
        const double angle = 2.0 * pi * j / segments;
        ring.push_back({cx + radius * exactCos(angle), cy + radius * exactSin(angle), z});
    }
    return ring;
}

Rings revolve(double cx, double cy, const std::vector<Station>& stations, int segments) {
    Rings rings;
    for (const Station& s : stations) {
        rings.push_back(circle(cx, cy, s.z, s.radius, segments));
    }
    return rings;
}

double square(double x) {
    return x * x;
}

// The fuselage's half width, half height and centre height at s, 0 at the nose
// tip and 1 at the tail: a rounded nose that droops a little, widest behind
// the cockpit, narrowing toward the tail.
struct Section {
    double halfWidth, halfHeight, centreY;
};

Section fuselageSection(double s) {
    Section section{};
    section.halfWidth = s < 0.35 ? 0.95 * std::sqrt(1.0 - square(1.0 - s / 0.35))
                                 : 0.95 - 0.25 * square((s - 0.35) / 0.65);
    section.halfHeight = s < 0.4 ? 0.62 * std::sqrt(1.0 - square(1.0 - s / 0.4))
                                 : 0.62 - 0.12 * square((s - 0.4) / 0.6);
    section.centreY = s < 0.4 ? -0.12 * square(1.0 - s / 0.4) : 0.0;
    return section;
}

// A point of the fuselage's cross-section: between a circle and a square, the
// belly flatter than the back.
Vec3 fuselagePoint(const Section& section, double angle, double z) {
    const double c = exactCos(angle), s = exactSin(angle);
    const double ac = c < 0 ? -c : c, as = s < 0 ? -s : s;
    const double box = ac > as ? ac : as;
    constexpr double squareness = 0.28;
    const double px = c * (1.0 - squareness) + (c / box) * squareness;
    const double py = s * (1.0 - squareness) + (s / box) * squareness;
    return {section.halfWidth * px,
            section.centreY + section.halfHeight * py * (py < 0 ? 0.82 : 1.0), z};
}

std::vector<Vec3> fuselageRing(double s) {
    const Section section = fuselageSection(s);
    const double z = noseZ + (tailZ - noseZ) * s;
    std::vector<Vec3> ring;
    for (int j = 0; j < fuselageSegments; ++j) {
        ring.push_back(fuselagePoint(section, 2.0 * pi * j / fuselageSegments, z));
    }
    return ring;
}

// A bell nozzle on an axis parallel to Z: a faceted outer shell, a flat rim,
// and a glowing throat set back inside it.
void addNozzle(ShipMesh& mesh, double cx, double cy, Station start, Station end) {
    addFacetedSurface(mesh,
                      {circle(cx, cy, start.z, start.radius, nozzleFacets),
                       circle(cx, cy, end.z, end.radius, nozzleFacets)},
                      true, Facing::Outward, Material::Trim);
    const double innerRadius = end.radius * 0.86, throatRadius = end.radius * 0.68;
    const double throatZ = end.z - (end.z - start.z) * 0.6;
    const auto outer = circle(cx, cy, end.z, end.radius, nozzleFacets);
    const auto inner = circle(cx, cy, end.z, innerRadius, nozzleFacets);
    for (int j = 0; j < nozzleFacets; ++j) {
        const int k = (j + 1) % nozzleFacets;
        addFlatPolygon(mesh, {outer[j], outer[k], inner[k], inner[j]}, {cx, cy, end.z - 1.0},
                       Material::Trim);
    }
    const auto throat = circle(cx, cy, throatZ, throatRadius, nacelleSegments);
    addSmoothSurface(mesh, {circle(cx, cy, end.z, innerRadius, nacelleSegments), throat}, true,
                     Facing::Inward, Material::EngineGlow);
    addFlatPolygon(mesh, throat, {cx, cy, throatZ - 1.0}, Material::EngineGlow);
}

// A tapered blade (wing or fin) between two sections, each given by its
// leading and trailing edge points, its thickness and the unit direction the
// thickness runs along. The cross-section is a flat hexagon, flat-shaded.
struct BladeSection {
    Vec3 leading, trailing;
    double thickness;
    Vec3 across;
};

std::vector<Vec3> bladeOutline(const BladeSection& b) {
    const Vec3 chord = b.trailing - b.leading, half = b.across * (b.thickness * 0.5);
    const Vec3 front = b.leading + chord * 0.25, back = b.leading + chord * 0.7;
    return {b.leading, front + half, back + half, b.trailing, back - half, front - half};
}

void addBlade(ShipMesh& mesh, const BladeSection& root, const BladeSection& tip, int material) {
    const auto rootOutline = bladeOutline(root), tipOutline = bladeOutline(tip);
    addFacetedSurface(mesh, {rootOutline, tipOutline}, true, Facing::Outward, material);
    const Vec3 inside =
        lerp(lerp(root.leading, root.trailing, 0.5), lerp(tip.leading, tip.trailing, 0.5), 0.5);
    addFlatPolygon(mesh, rootOutline, inside, material);
    addFlatPolygon(mesh, tipOutline, inside, material);
}

// One engine nacelle on the +X side: an intake with a spinner, the smooth
// body, and the nozzle.
void addNacelle(ShipMesh& mesh) {
    const double cx = nacelleX, cy = nacelleY;
    addSmoothSurface(mesh,
                     revolve(cx, cy,
                             {{0.20, 0.36},
                              {0.28, 0.43},
                              {0.42, 0.475},
                              {0.65, 0.495},
                              {1.0, 0.5},
                              {2.2, 0.5},
                              {3.4, 0.5},
                              {3.9, 0.48},
                              {4.3, 0.44}},
                             nacelleSegments),
                     true, Facing::Outward, Material::Hull);
    addSmoothSurface(mesh, revolve(cx, cy, {{0.20, 0.36}, {0.32, 0.36}}, nacelleSegments), true,
                     Facing::Inward, Material::Trim);
    addFlatPolygon(mesh, circle(cx, cy, 0.32, 0.36, nacelleSegments), {cx, cy, 1.0},
                   Material::Trim);
    addSmoothSurface(mesh,
                     revolve(cx, cy,
                             {{0.32, 0.18}, {0.22, 0.16}, {0.13, 0.12}, {0.07, 0.07}, {0.04, 0.0}},
                             nacelleSegments),
                     true, Facing::Outward, Material::Trim);
    addNozzle(mesh, cx, cy, {4.3, 0.44}, {4.85, 0.38});
}

// A gun pod along Z at the tip of the +X wing: a red muzzle and a dark barrel.
void addWingTipGun(ShipMesh& mesh, double cx, double cy) {
    addSmoothSurface(mesh, revolve(cx, cy, {{0.55, 0.0}, {0.6, 0.03}, {1.1, 0.07}}, 16), true,
                     Facing::Outward, Material::Accent);
    addSmoothSurface(
        mesh,
        revolve(cx, cy, {{1.1, 0.07}, {1.4, 0.09}, {3.5, 0.1}, {3.85, 0.09}, {3.95, 0.0}}, 16),
        true, Facing::Outward, Material::Trim);
}

} // namespace

void addFuselage(ShipMesh& mesh) {
    Rings rings;
    for (int i = 0; i < fuselageStations; ++i) {
        // Stations crowd toward the nose, where the shape bends most.
        const double t = static_cast<double>(i) / (fuselageStations - 1);
        rings.push_back(fuselageRing(0.55 * t * t + 0.45 * t));
    }
    addSmoothSurface(mesh, rings, true, Facing::Outward, Material::Hull);
    addFlatPolygon(mesh, rings.back(), {0.0, 0.0, tailZ - 1.0}, Material::Trim);
    addNozzle(mesh, 0.0, 0.0, {tailZ, 0.42}, {tailZ + 0.45, 0.36});
}

void addCanopy(ShipMesh& mesh) {
    // Part of an ellipsoid whose lower rim sinks into the hull.
    constexpr double centreZ = -2.6, radiusX = 0.46, radiusY = 0.42, radiusZ = 1.25;
    const double s = (centreZ - noseZ) / (tailZ - noseZ);
    const Section section = fuselageSection(s);
    const double centreY = section.centreY + section.halfHeight - 0.10;
    constexpr int rings = 14, segments = 36;
    Rings grid;
    for (int i = 0; i < rings; ++i) {
        const double polar = (100.0 / 180.0) * pi * i / (rings - 1);
        const double sp = exactSin(polar), cp = exactCos(polar);
        std::vector<Vec3> ring;
        for (int j = 0; j < segments; ++j) {
            const double around = 2.0 * pi * j / segments;
            ring.push_back({radiusX * sp * exactCos(around), centreY + radiusY * cp,
                            centreZ + radiusZ * sp * exactSin(around)});
        }
        grid.push_back(ring);
    }
    addSmoothSurface(mesh, grid, true, Facing::Outward, Material::Canopy);
}

void addWings(ShipMesh& mesh) {
    const std::size_t first = mesh.triangles.size();
    addBlade(mesh, {{0.7, -0.05, -0.9}, {0.7, -0.05, 3.0}, 0.22, {0, 1, 0}},
             {{4.5, -0.22, 2.0}, {4.5, -0.22, 3.3}, 0.07, {0, 1, 0}}, Material::Hull);
    addWingTipGun(mesh, 4.55, -0.22);
    mirrorAcrossX(mesh, first);
}

void addEngines(ShipMesh& mesh) {
    const std::size_t first = mesh.triangles.size();
    addNacelle(mesh);
    mirrorAcrossX(mesh, first);
}

void addFins(ShipMesh& mesh) {
    // The dorsal fin on the fuselage's back.
    addBlade(mesh, {{0, 0.40, 1.0}, {0, 0.40, 3.3}, 0.14, {1, 0, 0}},
             {{0, 1.70, 2.7}, {0, 1.70, 3.55}, 0.05, {1, 0, 0}}, Material::Accent);
    // A fin on top of each nacelle, canted outward.
    const std::size_t first = mesh.triangles.size();
    const double cant = 25.0 / 180.0 * pi;
    const Vec3 up = {exactSin(cant), exactCos(cant), 0},
               across = {exactCos(cant), -exactSin(cant), 0};
    const Vec3 base = {nacelleX, nacelleY, 0};
    const Vec3 rootPoint = base + up * 0.35, tipPoint = base + up * 1.1;
    addBlade(mesh, {{rootPoint.x, rootPoint.y, 3.0}, {rootPoint.x, rootPoint.y, 4.25}, 0.1, across},
             {{tipPoint.x, tipPoint.y, 3.85}, {tipPoint.x, tipPoint.y, 4.45}, 0.04, across},
             Material::Accent);
    mirrorAcrossX(mesh, first);
}

ShipMesh buildShip() {
    ShipMesh mesh;
    addFuselage(mesh);
    addCanopy(mesh);
    addWings(mesh);
    addEngines(mesh);
    addFins(mesh);
    return mesh;
}

} // namespace ship_model
