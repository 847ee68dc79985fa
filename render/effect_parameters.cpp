// The per-frame effect parameters, set by name in one fixed order every frame
// (the tests compare it call by call): matrices, eye, light, material and
// textures; the parallax scale and the height map only while parallax is drawn,
// the technique that reads them.
#include "render/effect_parameters.h"

#include "camera/camera.h"
#include "platform/math/matrix.h"
#include "render/effects.h"
#include "render/scene_settings.h"
#include "render/shading.h"
#include "render/textures.h"

namespace {

void setVector3(ID3DXEffect* effect, D3DXHANDLE name, const Vector3& value) {
    effect->SetValue(name, &value, sizeof value);
}

void setVector4(ID3DXEffect* effect, D3DXHANDLE name, const Vector4& value) {
    effect->SetValue(name, &value, sizeof value);
}

void setLightColours(ID3DXEffect* effect) {
    setVector4(effect, "light.ambient", light.ambient);
    setVector4(effect, "light.diffuse", light.diffuse);
    setVector4(effect, "light.specular", light.specular);
}

Matrix4 modelWorldMatrix() {
    Matrix4 world;
    D3DXMatrixRotationQuaternion(&world, &sceneSettings.modelOrientation);
    world.m41 = sceneSettings.modelPosition.x;
    world.m42 = sceneSettings.modelPosition.y;
    world.m43 = sceneSettings.modelPosition.z;
    return world;
}

} // namespace

void updateFloorEffectParameters() {
    ID3DXEffect* effect = floorEffect;
    const Matrix4 identity{};
    const Matrix4 viewProjection = camera.getViewProjectionMatrix();
    effect->SetMatrix("worldMatrix", &identity);
    effect->SetMatrix("worldInverseTransposeMatrix", &identity);
    effect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
    setVector3(effect, "cameraPos", camera.getPosition());
    setVector4(effect, "globalAmbient", globalAmbient);
    setVector3(effect, "light.dir", light.dir);
    setVector3(effect, "light.pos", light.pos);
    setLightColours(effect);
    effect->SetFloat("light.spotInnerCone", light.spotInnerCone);
    effect->SetFloat("light.spotOuterCone", light.spotOuterCone);
    effect->SetFloat("light.radius", light.radius);
    setVector4(effect, "material.ambient", floorMaterial.ambient);
    setVector4(effect, "material.diffuse", floorMaterial.diffuse);
    setVector4(effect, "material.emissive", floorMaterial.emissive);
    setVector4(effect, "material.specular", floorMaterial.specular);
    effect->SetFloat("material.shininess", floorMaterial.shininess);
    effect->SetTexture("colorMapTexture", sceneSettings.colorMapEnabled ? colorMap : nullTexture);
    effect->SetTexture("normalMapTexture", normalMap);
    if (sceneSettings.parallaxEnabled) {
        effect->SetValue("scaleBias", &scaleBias, sizeof scaleBias);
        effect->SetTexture("heightMapTexture", heightMap);
    }
}

void updateModelEffectParameters() {
    ID3DXEffect* effect = modelEffect;
    const Matrix4 world = modelWorldMatrix();
    Matrix4 worldViewProjection;
    D3DXMatrixMultiply(&worldViewProjection, &world, &camera.getViewProjectionMatrix());
    // A rotation and a translation only: the upper 3 x 3 is its own inverse transpose.
    effect->SetMatrix("worldMatrix", &world);
    effect->SetMatrix("worldInverseTransposeMatrix", &world);
    effect->SetMatrix("worldViewProjectionMatrix", &worldViewProjection);
    setVector3(effect, "cameraPos", camera.getPosition());
    setVector4(effect, "globalAmbient", globalAmbient);
    // The ship is lit from where the camera looks.
    setVector3(effect, "light.dir", camera.getViewDirection());
    setLightColours(effect);
    effect->SetTexture("colorMapTexture", nullTexture);
}
