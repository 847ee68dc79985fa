// The floor: tangent-space normal mapping under one spot light, with or
// without parallax occlusion mapping (a ray march through the height map).
// Blinn-Phong with the material's colours and shininess, scaled per texel by
// the stone's gloss (the normal map's alpha) and widened where the normal
// map's mip level averaged normals that disagree (their mean is shorter than
// one), so distant relief does not sparkle.

struct Light {
    vec3 dir;            // where the spot points (world space)
    vec3 pos;            // world position
    vec4 ambient;
    vec4 diffuse;
    vec4 specular;
    float spotInnerCone; // full cone angle of full brightness, radians
    float spotOuterCone; // full cone angle where the light has faded out, radians
    float radius;        // distance at which the light has faded out, world units
};

struct Material {
    vec4 ambient;
    vec4 diffuse;
    vec4 emissive;
    vec4 specular;
    float shininess;
};

uniform mat4 worldMatrix;
uniform mat4 worldInverseTransposeMatrix;
uniform mat4 worldViewProjectionMatrix;
uniform vec3 cameraPos;
uniform vec4 globalAmbient;
uniform Light light;
uniform Material material;
uniform vec2 scaleBias; // height x scale + bias: how far a texel stands above the surface
uniform sampler2D colorMapTexture;
uniform sampler2D normalMapTexture;
uniform sampler2D heightMapTexture;

sampler colorMapTexture {
    filter = anisotropic;
    address = wrap;
    maxAnisotropy = 16;
}

sampler normalMapTexture {
    filter = anisotropic;
    address = wrap;
    maxAnisotropy = 16;
}

// The ray march reads the height map many times, at one mip level per pixel:
// bilinear is enough there.
sampler heightMapTexture {
    filter = linear;
    address = wrap;
}

in vec3 position : POSITION;
in vec2 texCoord : TEXCOORD0;
in vec3 normal : NORMAL;
in vec4 tangent : TANGENT;

varying vec3 worldPos;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldTangent;
varying vec3 worldBitangent;

out vec4 fragColor;

void floorVertex() {
    gl_Position = worldViewProjectionMatrix * vec4(position, 1.0);
    worldPos = (worldMatrix * vec4(position, 1.0)).xyz;
    uv = texCoord;
    vec3 n = normalize((worldInverseTransposeMatrix * vec4(normal, 0.0)).xyz);
    vec3 t = normalize((worldMatrix * vec4(tangent.xyz, 0.0)).xyz);
    worldNormal = n;
    worldTangent = t;
    // The bitangent runs along +v; w says which way for mirrored mappings.
    worldBitangent = cross(n, t) * tangent.w;
}

// How much of the spot reaches a point: the smooth fall-off between the inner
// and the outer cone times the distance fall-off, which reaches zero at
// light.radius.
float spotIntensity(vec3 toLight, float distance) {
    float cosAngle = dot(-toLight, normalize(light.dir));
    float cosInner = cos(light.spotInnerCone * 0.5);
    float cosOuter = cos(light.spotOuterCone * 0.5);
    float cone = smoothstep(cosOuter, cosInner, cosAngle);
    float reach = clamp(1.0 - (distance * distance) / (light.radius * light.radius), 0.0, 1.0);
    return cone * reach;
}

// Smooth noise over the floor in world units: it varies the stones' colour
// and wear across the floor, so the texture's repeats do not line up into a
// visible grid. Continuous everywhere, so it draws no seam at the texture's
// edges. The lattice values come from multiplications and fractions only,
// which every driver evaluates alike (unlike a large sine).
float latticeValue(vec2 cell) {
    vec2 q = fract(cell * vec2(0.1031, 0.1173));
    q += dot(q, q.yx + 19.19);
    return fract((q.x + q.y) * q.y);
}

float worldNoise(vec2 p) {
    vec2 cell = floor(p);
    vec2 f = p - cell;
    vec2 w = f * f * (3.0 - 2.0 * f);
    float a = latticeValue(cell), b = latticeValue(cell + vec2(1.0, 0.0));
    float c = latticeValue(cell + vec2(0.0, 1.0)), d = latticeValue(cell + vec2(1.0, 1.0));
    return mix(mix(a, b, w.x), mix(c, d, w.x), w.y);
}

// The textures hold a tile of two floor units each way; texture coordinates
// count floor units, so the tile is read at half of them.
const float tileScale = 0.5;

// What the maps say about one point of the floor.
struct Surface {
    vec3 normal;        // unit, world space
    float spread;       // variance of the normals the mip level averaged, 0 for one texel
    float gloss;        // 0 dull (mortar) to 1 polished by wear
    vec3 albedo;
};

// The maps' texels taken to a surface: the tangent-space normal to world
// space, and the broad variations of the floor applied.
Surface surfaceOf(vec4 normalTexel, vec3 albedo, vec3 t, vec3 b, vec3 n) {
    Surface s;
    vec3 tangentNormal = normalTexel.rgb * 2.0 - 1.0;
    float normalLength = max(length(tangentNormal), 1e-4);
    // Toksvig: a mean of unit normals of length L has a spread of about
    // (1 - L) / L; a single stored texel is short by up to 0.01 from 8-bit
    // rounding alone, which is not roughness.
    s.spread = max((1.0 - normalLength) / normalLength - 0.01, 0.0);
    tangentNormal /= normalLength;
    s.normal = normalize(t * tangentNormal.x + b * tangentNormal.y + n * tangentNormal.z);
    s.gloss = normalTexel.a;
    s.albedo = albedo;

    // Broad patches of the floor a little darker or lighter, or worn smoother.
    // Brightness only: without the colour map (the white texture) the floor stays grey.
    vec2 place = worldPos.xz;
    float tone = worldNoise(place * 0.55 + vec2(3.1, 7.7)) * 0.5 + worldNoise(place * 2.3) * 0.5;
    s.albedo *= 0.79 + 0.42 * tone;
    s.gloss = clamp(s.gloss * (0.7 + 0.6 * worldNoise(place * 1.3 + vec2(5.5, 1.3))), 0.0, 1.0);
    return s;
}

// The maps at texel, filtered for this pixel's own footprint.
Surface readSurface(vec2 texel, vec3 t, vec3 b, vec3 n) {
    return surfaceOf(texture(normalMapTexture, texel * tileScale),
                     texture(colorMapTexture, texel * tileScale).rgb, t, b, n);
}

// The maps at texel at one mip level, for the second point an edge pixel
// shows (reading them with explicit gradients instead draws stray dark pixels
// on Mesa's software rasteriser).
Surface readSurfaceLod(vec2 texel, float lod, vec3 t, vec3 b, vec3 n) {
    return surfaceOf(textureLod(normalMapTexture, texel * tileScale, lod),
                     textureLod(colorMapTexture, texel * tileScale, lod).rgb, t, b, n);
}

// Blinn-Phong of the spot light at a surface point. Gloss sets how tight and
// how strong the highlight is; the normals' spread widens it (Toksvig's
// exponent) and lowers its peak by as much, so a rough footprint shows a
// soft sheen rather than a few bright pixels.
vec4 shadeFloor(vec3 point, Surface s, vec3 toEye) {
    vec3 offset = light.pos - point;
    float distance = length(offset);
    vec3 toLight = offset / max(distance, 1e-5);
    float intensity = spotIntensity(toLight, distance);

    float nDotL = max(dot(s.normal, toLight), 0.0);
    float highlight = 0.0;
    if (nDotL > 0.0 && material.shininess > 0.0) {
        float exponent = material.shininess * (0.08 + 0.92 * s.gloss * s.gloss);
        float filtered = exponent / (1.0 + exponent * s.spread);
        float strength = s.gloss * (filtered + 8.0) / (exponent + 8.0);
        vec3 halfway = normalize(toLight + toEye);
        highlight = strength * pow(max(dot(s.normal, halfway), 0.0), filtered) * nDotL;
    }

    vec4 lit = material.emissive + globalAmbient * material.ambient +
               intensity * (light.ambient * material.ambient + light.diffuse * material.diffuse * nDotL);
    vec4 shine = intensity * light.specular * material.specular * highlight;
    return vec4(lit.rgb * s.albedo + shine.rgb, 1.0);
}

void normalMappingFragment() {
    vec3 t = normalize(worldTangent), b = normalize(worldBitangent), n = normalize(worldNormal);
    vec3 toEye = normalize(cameraPos - worldPos);
    Surface s = readSurface(uv, t, b, n);
    fragColor = shadeFloor(worldPos, s, toEye);
}

// Parallax occlusion: the height field stands between depth scaleBias.y
// (height 0) and scaleBias.x + scaleBias.y (height 1) above the surface, in
// texture units. The eye's ray enters it at the top and steps down through it
// until it first passes below the field; halvings between the last two steps
// and a secant then place the crossing. Steeper views need few steps, grazing
// ones more.
//
// PARALLAX_REFERENCE is defined ahead of this file by the floor's shading
// measures (bench/floor_shading) only: 1 draws every pixel from 16 rays, each
// with a 256-step march and an exact crossing, the picture the usual one is
// judged against; 2 writes that march's crossing height in red over full
// green, which shows where its silhouettes are.
#ifndef PARALLAX_REFERENCE
#define PARALLAX_REFERENCE 0
#endif

float fieldHeight(vec2 texel, float lod) {
    return textureLod(heightMapTexture, texel * tileScale, lod).r * scaleBias.x + scaleBias.y;
}

// How one pixel's rays go through the height field.
struct ParallaxRay {
    vec2 shiftPerHeight; // texture shift per unit of height
    float lod;           // the height map's mip level for the pixel's footprint
    int steps;           // march steps from the top of the field to its bottom
};

ParallaxRay parallaxRay(vec3 eyeTangent, vec2 dx, vec2 dy) {
    ParallaxRay ray;
    vec2 size = vec2(textureSize(heightMapTexture, 0)) * tileScale;
    vec2 texelsX = dx * size, texelsY = dy * size;
    ray.lod = max(0.5 * log2(min(dot(texelsX, texelsX), dot(texelsY, texelsY))), 0.0);
    // Near the horizon the ray would cross far too many texels, so its slope
    // is limited.
    ray.shiftPerHeight = eyeTangent.xy / max(eyeTangent.z, 0.12);
    // 8 steps looking straight down, up to 32 toward the horizon, where a pixel
    // shows the texture at full detail; down to a third of that where a pixel
    // covers many texels and the relief is too fine to see.
    float slant = 1.0 - clamp(eyeTangent.z, 0.0, 1.0);
    float detail = clamp(1.25 - 0.375 * ray.lod, 0.34, 1.0);
    ray.steps = int(mix(8.0, 32.0, slant * slant) * detail + 0.5);
    return ray;
}

// How far the ray through texel is above the field at a ray height
// (negative: below it).
float clearance(vec2 texel, ParallaxRay ray, float height) {
    return height - fieldHeight(texel + ray.shiftPerHeight * height, ray.lod);
}

// Where a ray first meets the field, and where it passed closest above the
// field before that: a stone's edge it only just missed.
struct ParallaxHit {
    float height;     // ray height at the crossing
    float nearHeight; // ray height at the closest pass, top when there is none
    float nearGap;    // the ray's clearance there
};

ParallaxHit parallaxCrossing(vec2 texel, ParallaxRay ray) {
    float top = scaleBias.x + scaleBias.y;
    float stepHeight = scaleBias.x / float(ray.steps);
    float above = top, aboveGap = clearance(texel, ray, top);
    float below = scaleBias.y, belowGap = 0.0; // the bottom is never above the field
    float nearest = top, nearestGap = aboveGap;
    for (int i = 1; i <= 32; ++i) {
        if (i > ray.steps) {
            break;
        }
        float height = top - stepHeight * float(i);
        float gap = clearance(texel, ray, height);
        if (gap <= 0.0) {
            below = height;
            belowGap = gap;
            break;
        }
        if (gap < nearestGap) {
            nearest = height;
            nearestGap = gap;
        }
        above = height;
        aboveGap = gap;
    }
    // Where the ray passed within a step of the field, it may have cut a
    // stone's corner between two steps: that stretch is looked at in quarters,
    // so a silhouette lies where the stone's edge is, not where a step fell.
    // A closest pass on the last step before the crossing is the ray coming
    // down onto what it meets, not an edge it missed.
    bool passed = nearest > above;
    if (nearestGap < stepHeight && passed) {
        float previous = nearest, previousGap = nearestGap;
        for (int i = 1; i < 4; ++i) {
            float height = nearest - 0.25 * stepHeight * float(i);
            float gap = clearance(texel, ray, height);
            if (gap <= 0.0) {
                above = previous;
                aboveGap = previousGap;
                below = height;
                belowGap = gap;
                passed = false;
                break;
            }
            if (gap < nearestGap) {
                nearest = height;
                nearestGap = gap;
            }
            previous = height;
            previousGap = gap;
        }
    }
    for (int i = 0; i < 3; ++i) {
        float middle = 0.5 * (above + below);
        float gap = clearance(texel, ray, middle);
        if (gap <= 0.0) {
            below = middle;
            belowGap = gap;
        } else {
            above = middle;
            aboveGap = gap;
        }
    }
    ParallaxHit hit;
    // The secant between the last two heights: on a slope, where the field is
    // nearly straight between them, this is the crossing itself.
    hit.height = mix(above, below, aboveGap / max(aboveGap - belowGap, 1e-6));
    hit.nearHeight = passed ? nearest : top;
    hit.nearGap = passed ? nearestGap : scaleBias.x;
    return hit;
}

// Edges in screen space. Moving the pixel by the texture footprint d moves
// the ray sideways by d; its clearance over an edge whose field rises along
// unit direction e changes by e.d times the lesser of the field's slope (a
// gentle rise: the ray's closest pass slides along it) and 1 / |e.shift|
// (a wall steeper than the ray: the pass stays on the wall's top). The
// clearance over that rate is the edge's distance from the pixel's centre in
// pixels; half a pixel less than that (at least 0) is the share of the
// pixel on the edge's other side.
// Far (1e4) where the field is flat around point: no edge there.
float edgeDistance(vec2 point, float gap, ParallaxRay ray, vec2 dx, vec2 dy) {
    vec2 size = vec2(textureSize(heightMapTexture, 0)) * tileScale;
    float e = exp2(ray.lod) / size.x;
    vec2 slope = vec2(fieldHeight(point + vec2(e, 0.0), ray.lod) -
                          fieldHeight(point - vec2(e, 0.0), ray.lod),
                      fieldHeight(point + vec2(0.0, e), ray.lod) -
                          fieldHeight(point - vec2(0.0, e), ray.lod)) /
                 (2.0 * e);
    float rise = length(slope);
    vec2 across = slope / max(rise, 1e-6);
    float rate = min(rise, 1.0 / max(abs(dot(across, ray.shiftPerHeight)), 1e-4)) *
                 length(vec2(dot(across, dx), dot(across, dy)));
    return rate < 1e-7 ? 1e4 : gap / rate;
}

// The colour and normal maps' mip level for a footprint of extent dx, dy
// (texture units along the screen's x and y): that of the anisotropic filter,
// which spreads up to 16 reads along the longer axis.
float mapLod(vec2 dx, vec2 dy) {
    vec2 size = vec2(textureSize(colorMapTexture, 0)) * tileScale;
    float x = length(dx * size), y = length(dy * size);
    return max(log2(max(min(x, y), max(x, y) / 16.0)), 0.0);
}

// A pixel a stone's silhouette crosses shows the stone in front over part of
// it and what lies behind the edge over the rest. colour is what the pixel's
// centre shows. Where the centre's ray passed just above a stone's edge, the
// stone is shaded at that edge and mixed in by the share of the pixel it
// covers. (The pixels on the stone's side of the edge keep their centre's
// colour: mixing in what lies behind there costs a second march.)
vec3 antialiasedEdge(vec3 colour, ParallaxHit hit, ParallaxRay ray, vec2 dx, vec2 dy, vec3 t,
                     vec3 b, vec3 n, vec3 toEye) {
    float stepHeight = scaleBias.x / float(ray.steps);
    if (hit.nearGap < stepHeight) {
        vec2 edge = uv + ray.shiftPerHeight * hit.nearHeight;
        float covered = clamp(0.5 - edgeDistance(edge, hit.nearGap, ray, dx, dy), 0.0, 1.0);
        if (covered > 0.0) {
            vec3 near = shadeFloor(worldPos, readSurfaceLod(edge, mapLod(dx, dy), t, b, n), toEye).rgb;
            colour = mix(colour, near, covered);
        }
    }
    return colour;
}

vec3 eyeInTangentSpace(vec3 point, vec3 t, vec3 b, vec3 n) {
    vec3 toEye = normalize(cameraPos - point);
    return normalize(vec3(dot(toEye, t), dot(toEye, b), dot(toEye, n)));
}

#if PARALLAX_REFERENCE
// The reference's crossing: 256 steps, then halvings down to a 16384th of
// the field's height.
float referenceCrossing(vec2 texel, ParallaxRay ray) {
    float top = scaleBias.x + scaleBias.y;
    float stepHeight = scaleBias.x / 256.0;
    float above = top, below = scaleBias.y;
    for (int i = 1; i <= 256; ++i) {
        float height = top - stepHeight * float(i);
        if (clearance(texel, ray, height) <= 0.0) {
            below = height;
            break;
        }
        above = height;
    }
    for (int i = 0; i < 14; ++i) {
        float middle = 0.5 * (above + below);
        if (clearance(texel, ray, middle) <= 0.0) {
            below = middle;
        } else {
            above = middle;
        }
    }
    return 0.5 * (above + below);
}

// dx, dy, px, py: the screen derivatives of uv and worldPos (taken by the
// fragment function: helpers are compiled into the vertex stage too).
vec4 referenceFragment(vec3 t, vec3 b, vec3 n, vec2 dx, vec2 dy, vec3 px, vec3 py) {
    // The same height field as the usual picture (its mip level for the
    // whole pixel), so that only the march and the edges' sampling differ.
    ParallaxRay ray = parallaxRay(eyeInTangentSpace(worldPos, t, b, n), dx, dy);
#if PARALLAX_REFERENCE == 2
    float height = referenceCrossing(uv, ray);
    return vec4((height - scaleBias.y) / scaleBias.x, 1.0, 0.0, 1.0);
#else
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i) {
        vec2 offset = (vec2(float(i % 4), float(i / 4)) + 0.5) * 0.25 - 0.5;
        vec2 texel = uv + dx * offset.x + dy * offset.y;
        vec3 point = worldPos + px * offset.x + py * offset.y;
        vec3 eyeTangent = eyeInTangentSpace(point, t, b, n);
        ray.shiftPerHeight = eyeTangent.xy / max(eyeTangent.z, 0.12);
        vec2 seen = texel + ray.shiftPerHeight * referenceCrossing(texel, ray);
        // Filtered for a whole pixel, as the usual picture is: the 16 rays
        // then add the edges' coverage, not more texture detail.
        sum += shadeFloor(point, readSurface(seen, t, b, n), normalize(cameraPos - point)).rgb;
    }
    return vec4(sum / 16.0, 1.0);
#endif
}
#endif

void parallaxFragment() {
    vec3 t = normalize(worldTangent), b = normalize(worldBitangent), n = normalize(worldNormal);
#if PARALLAX_REFERENCE
    fragColor = referenceFragment(t, b, n, dFdx(uv), dFdy(uv), dFdx(worldPos), dFdy(worldPos));
#else
    vec3 toEye = normalize(cameraPos - worldPos);
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    ParallaxRay ray = parallaxRay(eyeInTangentSpace(worldPos, t, b, n), dx, dy);
    ParallaxHit hit = parallaxCrossing(uv, ray);
    vec2 seen = uv + ray.shiftPerHeight * hit.height;
    // Read here, where every pixel of the quad takes part: the maps' filter
    // follows the pixel's footprint.
    fragColor = shadeFloor(worldPos, readSurface(seen, t, b, n), toEye);
    fragColor.rgb = antialiasedEdge(fragColor.rgb, hit, ray, dx, dy, t, b, n, toEye);
#endif
}

technique NormalMappingSpotLighting {
    pass P0 {
        vertex = floorVertex;
        fragment = normalMappingFragment;
    }
}

technique ParallaxNormalMappingSpotLighting {
    pass P0 {
        vertex = floorVertex;
        fragment = parallaxFragment;
    }
}
