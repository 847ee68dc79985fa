// The light, the floor material and the other shading constants. None of
// them changes after start-up.
#include "render/shading.h"

namespace {

constexpr Vector3 defaultLightDir{0.0f, -1.0f, 0.0f};
constexpr float defaultLightRadius = 8.0f;
// 4 units above the floor's centre.
constexpr Vector3 defaultLightPos{0.0f, defaultLightRadius * 0.5f, 0.0f};

} // namespace

const Vector4 globalAmbient{0.0f, 0.0f, 0.0f, 1.0f};
const Vector2 scaleBias{0.04f, -0.03f};

const Material floorMaterial{
    {0.2f, 0.2f, 0.2f, 1.0f}, // ambient
    {0.8f, 0.8f, 0.8f, 1.0f}, // diffuse
    {0.0f, 0.0f, 0.0f, 1.0f}, // emissive
    {1.0f, 1.0f, 1.0f, 1.0f}, // specular
    90.0f,                    // shininess
};

const Light light{
    defaultLightDir,
    defaultLightPos,
    {1.0f, 1.0f, 1.0f, 1.0f}, // ambient
    {1.0f, 1.0f, 1.0f, 1.0f}, // diffuse
    {1.0f, 1.0f, 1.0f, 1.0f}, // specular
    0.5235988f,               // inner cone: 30 degrees
    1.7453293f,               // outer cone: 100 degrees
    defaultLightRadius,
};
