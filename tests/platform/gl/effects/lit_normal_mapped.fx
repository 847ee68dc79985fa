// A floor lit by a point light, with a colour map and a tangent-space normal
// map: the GL tests render it and save the picture.
uniform mat4 worldViewProjectionMatrix;
uniform vec3 cameraPos;
uniform vec3 lightPos;
uniform sampler2D colorMapTexture;
uniform sampler2D normalMapTexture;

sampler colorMapTexture { filter = anisotropic; address = wrap; }
sampler normalMapTexture { filter = anisotropic; address = wrap; }

in vec3 position : POSITION;
in vec2 texCoord : TEXCOORD0;
in vec3 normal : NORMAL;
in vec4 tangent : TANGENT;

varying vec2 uv;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec4 worldTangent;

out vec4 fragColor;

void vertexLit() {
    gl_Position = worldViewProjectionMatrix * vec4(position, 1.0);
    uv = texCoord;
    worldPos = position;
    worldNormal = normal;
    worldTangent = tangent;
}

vec3 bumpedNormal() {
    vec3 n = normalize(worldNormal);
    vec3 t = normalize(worldTangent.xyz);
    vec3 b = cross(n, t) * worldTangent.w;
    vec3 m = texture(normalMapTexture, uv).xyz * 2.0 - 1.0;
    return normalize(t * m.x + b * m.y + n * m.z);
}

void fragmentLit() {
    vec3 n = bumpedNormal();
    vec3 toLight = lightPos - worldPos;
    float distance = length(toLight);
    vec3 l = toLight / distance;
    vec3 h = normalize(l + normalize(cameraPos - worldPos));
    float attenuation = 1.0 / (1.0 + 0.15 * distance * distance);
    float diffuse = max(dot(n, l), 0.0);
    float specular = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), 40.0) : 0.0;
    vec3 albedo = texture(colorMapTexture, uv).rgb;
    fragColor = vec4(albedo * (0.08 + 1.6 * diffuse * attenuation) + vec3(0.6 * specular * attenuation), 1.0);
}

technique LitNormalMapped {
    pass P0 {
        vertex = vertexLit;
        fragment = fragmentLit;
    }
}
