// A textured, lit quad: one technique with one pass.
struct Light {
    vec3 dir;
    vec4 diffuse;
};

uniform mat4 worldViewProjectionMatrix;
uniform Light light;                 // light.dir, light.diffuse
uniform float brightness;
uniform sampler2D colorMapTexture;

sampler colorMapTexture {
    filter = anisotropic;
    address = wrap;
    maxAnisotropy = 16;
}

in vec3 position : POSITION;
in vec2 texCoord : TEXCOORD0;
in vec3 normal : NORMAL;

varying vec2 uv;
varying vec3 worldNormal;

out vec4 fragColor;

void vertexMain() {
    gl_Position = worldViewProjectionMatrix * vec4(position, 1.0);
    uv = texCoord;
    worldNormal = normal;
}

void fragmentMain() {
    float lambert = max(dot(normalize(worldNormal), -light.dir), 0.0);
    fragColor = texture(colorMapTexture, uv) * light.diffuse * lambert * brightness;
}

technique TexturedLit {
    pass P0 {
        vertex = vertexMain;
        fragment = fragmentMain;
        cull = ccw;
        depthTest = true;
    }
}
