// The ship: per-pixel Blinn-Phong under one directional light, in the colours
// of each material, the colour map modulating the diffuse term.

struct Light {
    vec3 dir;            // the direction the light travels (world space)
    vec3 pos;
    vec4 ambient;
    vec4 diffuse;
    vec4 specular;
    float spotInnerCone;
    float spotOuterCone;
    float radius;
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
uniform sampler2D colorMapTexture;

sampler colorMapTexture {
    filter = trilinear;
    address = wrap;
}

in vec3 position : POSITION;
in vec3 normal : NORMAL;
in vec2 texCoord : TEXCOORD0;

varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;

out vec4 fragColor;

void modelVertex() {
    gl_Position = worldViewProjectionMatrix * vec4(position, 1.0);
    worldPos = (worldMatrix * vec4(position, 1.0)).xyz;
    worldNormal = (worldInverseTransposeMatrix * vec4(normal, 0.0)).xyz;
    uv = texCoord;
}

void modelFragment() {
    vec3 n = normalize(worldNormal);
    vec3 toLight = -normalize(light.dir);
    vec3 toEye = normalize(cameraPos - worldPos);
    float nDotL = max(dot(n, toLight), 0.0);
    float highlight = 0.0;
    if (nDotL > 0.0 && material.shininess > 0.0) {
        highlight = pow(max(dot(n, normalize(toLight + toEye)), 0.0), material.shininess);
    }
    vec4 surface = texture(colorMapTexture, uv);
    vec4 color = material.emissive + material.ambient * (globalAmbient + light.ambient) +
                 material.diffuse * light.diffuse * nDotL * surface +
                 material.specular * light.specular * highlight;
    fragColor = vec4(color.rgb, material.diffuse.a);
}

technique PerPixelDirectionalLighting {
    pass P0 {
        vertex = modelVertex;
        fragment = modelFragment;
    }
}
