#pragma once
// The two effects, the floor textures, the white texture, the light, the
// materials and the per-frame effect parameters.
#include "platform/d3dx9.h"

struct Light {
    Vector3 dir;
    Vector3 pos;
    Vector4 ambient;
    Vector4 diffuse;
    Vector4 specular;
    float spotInnerCone; // radians
    float spotOuterCone; // radians
    float radius;        // world units
};

struct Material {
    Vector4 ambient;
    Vector4 diffuse;
    Vector4 emissive;
    Vector4 specular;
    float shininess; // specular exponent
};

extern ID3DXEffect* floorEffect;
extern ID3DXEffect* modelEffect;
extern IDirect3DTexture9* colorMap;
extern IDirect3DTexture9* heightMap;
extern IDirect3DTexture9* normalMap;
extern IDirect3DTexture9* nullTexture;

extern const Vector4 globalAmbient;
extern const Vector2 scaleBias;
extern const Material floorMaterial;
extern Light light;

bool loadEffect(ID3DXEffect*& effect, const char* path);
void loadEffects();
void loadTextures();
bool createNullTexture();
void updateFloorEffectParameters();
void updateModelEffectParameters();
