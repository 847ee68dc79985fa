// The floor: tangent-space normal mapping under one spot light, with or
// without a parallax offset of the texture coordinate from the height map.
// Blinn-Phong with the material's colours and shininess.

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
uniform vec2 scaleBias; // height x scale + bias is the parallax offset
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

sampler heightMapTexture {
    filter = anisotropic;
    address = wrap;
    maxAnisotropy = 16;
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

// Blinn-Phong of the spot light at a surface point with normal n (world space).
vec4 shadeFloor(vec3 point, vec3 n, vec3 toEye, vec2 texel) {
    vec3 offset = light.pos - point;
    float distance = length(offset);
    vec3 toLight = offset / max(distance, 1e-5);
    float intensity = spotIntensity(toLight, distance);

    float nDotL = max(dot(n, toLight), 0.0);
    vec3 halfway = normalize(toLight + toEye);
    float highlight = 0.0;
    if (nDotL > 0.0 && material.shininess > 0.0) {
        highlight = pow(max(dot(n, halfway), 0.0), material.shininess);
    }

    vec4 surface = texture(colorMapTexture, texel);
    vec4 lit = material.emissive + globalAmbient * material.ambient +
               intensity * (light.ambient * material.ambient + light.diffuse * material.diffuse * nDotL);
    vec4 shine = intensity * light.specular * material.specular * highlight;
    return vec4((lit * surface + shine).rgb, 1.0);
}

// The normal map's tangent-space normal at texel, taken to world space.
vec3 mappedNormal(vec2 texel, vec3 t, vec3 b, vec3 n) {
    vec3 tangentNormal = texture(normalMapTexture, texel).rgb * 2.0 - 1.0;
    return normalize(t * tangentNormal.x + b * tangentNormal.y + n * tangentNormal.z);
}

void normalMappingFragment() {
    vec3 t = normalize(worldTangent), b = normalize(worldBitangent), n = normalize(worldNormal);
    vec3 toEye = normalize(cameraPos - worldPos);
    fragColor = shadeFloor(worldPos, mappedNormal(uv, t, b, n), toEye, uv);
}

void parallaxFragment() {
    vec3 t = normalize(worldTangent), b = normalize(worldBitangent), n = normalize(worldNormal);
    vec3 toEye = normalize(cameraPos - worldPos);
    // Raised texels are seen displaced toward the eye: shift the lookup along
    // the view direction in tangent space by the scaled and biased height.
    vec3 eyeTangent = normalize(vec3(dot(toEye, t), dot(toEye, b), dot(toEye, n)));
    float height = texture(heightMapTexture, uv).r * scaleBias.x + scaleBias.y;
    vec2 shifted = uv + height * eyeTangent.xy;
    fragColor = shadeFloor(worldPos, mappedNormal(shifted, t, b, n), toEye, shifted);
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
