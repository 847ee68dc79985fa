#pragma once
// The light, the floor material and the other shading constants. None of them
// changes after start-up.
#include "platform/math/math_types.h"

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

extern const Vector4 globalAmbient;
extern const Vector2 scaleBias; // parallax height scale and bias
extern const Material floorMaterial;
extern const Light light;
