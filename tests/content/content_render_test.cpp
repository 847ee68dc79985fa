// The content through the real graphics layer under a display: both effects
// compile and take every parameter the program sends, the textures and the
// ship load, and rendered frames show a lit floor and a visible ship. Each
// frame is also written to VANTOREL_BINARY_ROOT/content_preview/ as a PPM, to
// be looked at.
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/gl/gl_device.h"
#include "platform/math/bounding_sphere.h"
#include "platform/math/matrix.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The back buffer, the projection's aspect and the sample points in the tests all derive from this
// size. The pixel thresholds were chosen for it, so a change here means working them out again.
constexpr int width = 640, height = 480;

// Three packed floats, 12 bytes. The effects receive eye positions and light directions straight
// from the address of such a value, so adding a member or changing the order would change what is
// sent.
struct Vec3 {
    float x, y, z;
};

Vec3 sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 crossOf(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dotOf(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Divides by the length without a check, so the argument must not be the zero vector. For
// viewProjection this means the eye must differ from the target and must not be exactly above or
// below it.
Vec3 unit(Vec3 a) {
    const float l = std::sqrt(dotOf(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

// A left-handed view from eye toward target, times a perspective projection
// with depth 0 to 1.
Matrix4 viewProjection(Vec3 eye, Vec3 target) {
    // The right axis is world up cross forward, which is zero for a view straight down. That is
    // why the top views place the eye at z = -0.01 instead of 0. The tiny tilt also settles that
    // +Z points up in those images.
    const Vec3 z = unit(sub(target, eye)), x = unit(crossOf({0, 1, 0}, z)), y = crossOf(z, x);
    Matrix4 view;
    // Vectors are rows multiplied from the left, so the camera's axes fill the columns and the
    // translation fills the fourth row.
    view.m11 = x.x, view.m12 = y.x, view.m13 = z.x;
    view.m21 = x.y, view.m22 = y.y, view.m23 = z.y;
    view.m31 = x.z, view.m32 = y.z, view.m33 = z.z;
    view.m41 = -dotOf(x, eye), view.m42 = -dotOf(y, eye), view.m43 = -dotOf(z, eye);
    // The vertical field of view is 45 degrees, 0.785398 radians, which makes the y scale 1 /
    // tan(22.5 degrees), about 2.414.
    const float nearZ = 0.1f, farZ = 100.0f, yScale = 1.0f / std::tan(0.5f * 0.785398f);
    Matrix4 projection;
    // Evaluated from left to right in float, about 2.414 * 480 / 640 = 1.811. Grouping height /
    // width on its own would be an integer division and give 0.
    projection.m11 = yScale * height / width;
    projection.m22 = yScale;
    // Depth is z times this entry plus m43, divided by z. At z = 0.1 the sum is 0, and at z = 100
    // it equals z, so the near plane maps to 0 and the far plane to 1.
    projection.m33 = farZ / (farZ - nearZ);
    projection.m34 = 1.0f;
    projection.m43 = -nearZ * farZ / (farZ - nearZ);
    // A fresh Matrix4 has ones on its diagonal, so this entry must be cleared for w to be exactly
    // the view-space z.
    projection.m44 = 0.0f;
    Matrix4 product;
    D3DXMatrixMultiply(&product, &view, &projection);
    return product;
}

// The floor's six vertices: position, texture coordinate, normal, tangent.
struct FloorVertex {
    // Twelve floats, 48 bytes, at offsets 0, 12, 20 and 32, which floorElements repeats by hand,
    // so the two must change together. The vertices form two separate triangles of an 8 by 8 floor
    // at y = 0. Texture coordinates run from 0 to 8, so the texture repeats once per unit.
    float position[3], texCoord[2], normal[3], tangent[4];
};
// clang-format off
const FloorVertex floorVertices[6] = {
    {{-4, 0, 4}, {0, 0}, {0, 1, 0}, {1, 0, 0, 1}},
    {{4, 0, 4}, {8, 0}, {0, 1, 0}, {1, 0, 0, 1}},
    {{-4, 0, -4}, {0, 8}, {0, 1, 0}, {1, 0, 0, 1}},
    {{-4, 0, -4}, {0, 8}, {0, 1, 0}, {1, 0, 0, 1}},
    {{4, 0, 4}, {8, 0}, {0, 1, 0}, {1, 0, 0, 1}},
    {{4, 0, -4}, {8, 8}, {0, 1, 0}, {1, 0, 0, 1}},
};
// clang-format on
const D3DVERTEXELEMENT9 floorElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    D3DDECL_END(),
};

// Pixels are four bytes each, row after row without padding. Nothing checks coordinates, so
// callers must first make sure that the image has the size they expect.
struct Image {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;

    const std::uint8_t* at(int x, int y) const {
        // The row offset is widened before it is multiplied. In a 640 wide image, pixel (2, 1)
        // starts at byte (640 + 2) * 4 = 2568.
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    // The plain sum of red, green and blue, from 0 to 765. The thresholds in the tests are on this
    // scale.
    int brightness(int x, int y) const { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; }
    // Mean brightness of a square of side 2r + 1 around (x, y).
    double meanBrightness(int x, int y, int r) const {
        // The whole square must lie inside the image. With r = 20 it covers 41 * 41 = 1681 pixels,
        // enough to even out the detail of the floor's texture.
        double sum = 0;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                sum += brightness(x + dx, y + dy);
            }
        }
        return sum / ((2 * r + 1) * (2 * r + 1));
    }
};

// Writes a binary PPM: a short text header, then three bytes per pixel. The file is opened in
// binary mode so that no byte equal to a newline is translated. A failed open ends only this
// function, so the calling test is marked as failed but carries on.
void savePreview(const Image& image, const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::path(VANTOREL_BINARY_ROOT) / "content_preview";
    std::filesystem::create_directories(folder);
    std::FILE* file = std::fopen((folder / (name + ".ppm")).string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "P6 %d %d 255\n", image.width, image.height);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // PPM has no alpha channel, so the fourth byte of each pixel is skipped.
        std::fwrite(&image.rgba[i], 1, 3, file);
    }
    std::fclose(file);
}

// Takes the pointer by reference and clears it, so a second call does nothing and objects that
// were never created need no special case.
template <typename T> void release(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Holds everything the tests in this suite share. The pointers are owned here and given up in
// TearDownTestSuite. One that is still null after set-up means that its creation failed, and the
// checks in SetUp and in the tests rely on that.
struct Scene {
    HWND window = nullptr;
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    ID3DXEffect* floorEffect = nullptr;
    ID3DXEffect* modelEffect = nullptr;
    IDirect3DTexture9* colorMap = nullptr;
    IDirect3DTexture9* heightMap = nullptr;
    IDirect3DTexture9* normalMap = nullptr;
    IDirect3DTexture9* whiteTexture = nullptr;
    IDirect3DVertexDeclaration9* floorDeclaration = nullptr;
    IDirect3DVertexBuffer9* floorBuffer = nullptr;
    ID3DXMesh* ship = nullptr;
    std::vector<D3DMATERIAL9> shipMaterials;
    std::string errors;
};

// Valid only between SetUpTestSuite and TearDownTestSuite. The helpers below use it without
// checking.
Scene* scene = nullptr;

HRESULT loadEffect(const char* path, ID3DXEffect** effect) {
    ID3DXBuffer* errors = nullptr;
    const HRESULT result = D3DXCreateEffectFromFileA(scene->device, path, nullptr, nullptr,
                                                     D3DXFX_NOT_CLONEABLE | D3DXSHADER_NO_PRESHADER,
                                                     nullptr, effect, &errors);
    // The compiler may leave messages even when it succeeds, so the buffer is examined whatever
    // the result. The text of both effects collects in one string, which SetUp prints if either
    // effect is missing.
    if (errors != nullptr) {
        scene->errors += static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    return result;
}

// A neutral texture: multiplying by white leaves a material's colour unchanged, which is what the
// ship needs when it is drawn from its materials alone.
bool createWhiteTexture() {
    if (FAILED(D3DXCreateTexture(scene->device, 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                 &scene->whiteTexture))) {
        return false;
    }
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(scene->whiteTexture->GetSurfaceLevel(0, &surface))) {
        return false;
    }
    D3DLOCKED_RECT locked;
    const bool lockedOk = SUCCEEDED(surface->LockRect(&locked, nullptr, 0));
    if (lockedOk) {
        for (int row = 0; row < 2; ++row) {
            // Two pixels of four bytes make the 8 bytes of a row. The distance between rows is
            // given by Pitch, which may be larger, so each row's address is worked out from it.
            std::memset(static_cast<std::uint8_t*>(locked.pBits) + row * locked.Pitch, 0xFF, 8);
        }
        surface->UnlockRect();
    }
    // GetSurfaceLevel hands out a reference of its own, which has to be given back whether or not
    // the lock succeeded.
    surface->Release();
    return lockedOk;
}

bool createFloor() {
    if (FAILED(scene->device->CreateVertexDeclaration(floorElements, &scene->floorDeclaration)) ||
        FAILED(scene->device->CreateVertexBuffer(sizeof floorVertices, 0, 0, D3DPOOL_MANAGED,
                                                 &scene->floorBuffer, nullptr))) {
        return false;
    }
    void* data = nullptr;
    if (FAILED(scene->floorBuffer->Lock(0, 0, &data, 0))) {
        return false;
    }
    std::memcpy(data, floorVertices, sizeof floorVertices);
    scene->floorBuffer->Unlock();
    return true;
}

// Copies each material's colours by value, since the buffer that holds the records is released
// before returning. The order is kept because renderShip draws subset i with material i.
bool loadShip() {
    ID3DXBuffer* materials = nullptr;
    DWORD materialCount = 0;
    if (FAILED(D3DXLoadMeshFromXA("Content/Models/bigship1.x", D3DXMESH_MANAGED, scene->device,
                                  nullptr, &materials, nullptr, &materialCount, &scene->ship))) {
        return false;
    }
    if (materials != nullptr) {
        const auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
        for (DWORD i = 0; i < materialCount; ++i) {
            scene->shipMaterials.push_back(records[i].MatD3D);
        }
        materials->Release();
    }
    return true;
}

// Window, device and content are created once for the whole suite, and each test draws its own
// frames with them. Set-up returns early or leaves pointers null when a step fails, and the
// failure is reported later by SetUp or by the test that needs the object.
class ContentRender : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        scene = new Scene;
        WNDCLASSEXA windowClass;
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "VantorelContentRender";
        RegisterClassExA(&windowClass);
        scene->window = CreateWindowExA(0, "VantorelContentRender", "content", WS_CAPTION, 0, 0,
                                        width, height, nullptr, nullptr, nullptr, nullptr);
        scene->direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        // Returning here leaves the device null, which SetUp turns into a failure of each test
        // before its body can use it.
        if (scene->window == nullptr || scene->direct3D == nullptr) {
            return;
        }
        D3DPRESENT_PARAMETERS parameters;
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = scene->window;
        parameters.Windowed = TRUE;
        // The render functions clear a depth buffer along with the colour, and the ship's parts
        // need one to hide each other correctly.
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (FAILED(scene->direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, scene->window,
                                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                                 &scene->device))) {
            return;
        }
        // The results are not looked at here: a failed load leaves its pointer null. Both loads
        // run even if the first fails, so the messages of both are available.
        loadEffect("Content/Shaders/parallax_normal_mapping.fx", &scene->floorEffect);
        loadEffect("Content/Shaders/blinn_phong.fx", &scene->modelEffect);
        D3DXCreateTextureFromFileA(scene->device, "Content/Textures/floor_color_map.dds",
                                   &scene->colorMap);
        D3DXCreateTextureFromFileA(scene->device, "Content/Textures/floor_height_map.dds",
                                   &scene->heightMap);
        D3DXCreateTextureFromFileA(scene->device, "Content/Textures/floor_normal_map.dds",
                                   &scene->normalMap);
        createWhiteTexture();
        createFloor();
        loadShip();
    }

    static void TearDownTestSuite() {
        // Resources go before the device that made them, the device before the Direct3D object,
        // and the window only after the device that draws to it. The window class comes last
        // because it cannot be unregistered while a window of it exists.
        release(scene->ship);
        release(scene->floorBuffer);
        release(scene->floorDeclaration);
        release(scene->whiteTexture);
        release(scene->normalMap);
        release(scene->heightMap);
        release(scene->colorMap);
        release(scene->modelEffect);
        release(scene->floorEffect);
        release(scene->device);
        release(scene->direct3D);
        if (scene->window != nullptr) {
            DestroyWindow(scene->window);
        }
        UnregisterClassA("VantorelContentRender", nullptr);
        delete scene;
        scene = nullptr;
    }

    // A fatal failure here makes the framework skip the test body, so tests may use the device and
    // both effects without checking. The ship and the floor textures are not covered, so a missing
    // ship does not stop the floor tests.
    void SetUp() override {
        ASSERT_NE(scene->device, nullptr) << "no graphics device";
        ASSERT_NE(scene->floorEffect, nullptr) << scene->errors;
        ASSERT_NE(scene->modelEffect, nullptr) << scene->errors;
    }
};

// How a parameter is set, and with how many bytes for SetValue.
enum class Setter { Matrix, Value, Float, Texture };
// The byte count is read only for Setter::Value. The floorOnly flag marks parameters that are
// tried on the floor effect alone.
struct ParameterCase {
    const char* name;
    Setter setter;
    UINT bytes;
    bool floorOnly;
};

// The sizes given for values follow from their floats: 8 bytes for two, 12 for three and 16 for
// four. A parameter the program starts to send needs a row here to be covered.
const ParameterCase parameterCases[] = {
    {"worldMatrix", Setter::Matrix, 64, false},
    {"worldInverseTransposeMatrix", Setter::Matrix, 64, false},
    {"worldViewProjectionMatrix", Setter::Matrix, 64, false},
    {"cameraPos", Setter::Value, 12, false},
    {"globalAmbient", Setter::Value, 16, false},
    {"light.dir", Setter::Value, 12, false},
    {"light.pos", Setter::Value, 12, true},
    {"light.ambient", Setter::Value, 16, false},
    {"light.diffuse", Setter::Value, 16, false},
    {"light.specular", Setter::Value, 16, false},
    {"light.spotInnerCone", Setter::Float, 4, true},
    {"light.spotOuterCone", Setter::Float, 4, true},
    {"light.radius", Setter::Float, 4, true},
    {"material.ambient", Setter::Value, 16, false},
    {"material.diffuse", Setter::Value, 16, false},
    {"material.emissive", Setter::Value, 16, false},
    {"material.specular", Setter::Value, 16, false},
    {"material.shininess", Setter::Float, 4, false},
    {"colorMapTexture", Setter::Texture, 0, false},
    {"normalMapTexture", Setter::Texture, 0, true},
    {"scaleBias", Setter::Value, 8, true},
    {"heightMapTexture", Setter::Texture, 0, true},
};

HRESULT setParameter(ID3DXEffect* effect, const ParameterCase& p) {
    // Sixteen zero floats, 64 bytes, are more than the largest value in the table needs, so
    // SetValue cannot read past the end. A larger entry would need a longer array.
    static const float zeros[16] = {};
    static const Matrix4 identity;
    switch (p.setter) {
    case Setter::Matrix:
        return effect->SetMatrix(p.name, &identity);
    case Setter::Value:
        return effect->SetValue(p.name, zeros, p.bytes);
    case Setter::Float:
        return effect->SetFloat(p.name, 1.0f);
    case Setter::Texture:
        return effect->SetTexture(p.name, scene->whiteTexture);
    }
    return E_FAIL;
}

TEST_F(ContentRender, EffectsTakeEveryParameterTheProgramSends) {
    for (const ParameterCase& p : parameterCases) {
        // Success codes are zero or positive and failures are negative, so the comparison with 0
        // is the usual SUCCEEDED test.
        EXPECT_GE(setParameter(scene->floorEffect, p), 0) << "floor effect: " << p.name;
        if (!p.floorOnly) {
            EXPECT_GE(setParameter(scene->modelEffect, p), 0) << "model effect: " << p.name;
        }
    }
    // A setter that does not match the declared type is refused, so the
    // successes above mean the types agree.
    EXPECT_LT(scene->floorEffect->SetValue("cameraPos", parameterCases, 16), 0);
    EXPECT_LT(scene->modelEffect->SetValue("notAParameter", parameterCases, 4), 0);
}

TEST_F(ContentRender, EffectsOfferTheirTechniques) {
    for (const char* name : {"NormalMappingSpotLighting", "ParallaxNormalMappingSpotLighting"}) {
        EXPECT_NE(scene->floorEffect->GetTechniqueByName(name), nullptr) << name;
    }
    EXPECT_NE(scene->modelEffect->GetTechniqueByName("PerPixelDirectionalLighting"), nullptr);
    // The floor's technique must not be found in the model effect, which shows that a lookup by
    // name can fail and that the successes above carry meaning.
    EXPECT_EQ(scene->modelEffect->GetTechniqueByName("NormalMappingSpotLighting"), nullptr);
}

TEST_F(ContentRender, TexturesLoadWithTheirMipChains) {
    for (IDirect3DTexture9* texture : {scene->colorMap, scene->heightMap, scene->normalMap}) {
        ASSERT_NE(texture, nullptr);
        // Eleven levels make a full chain for a largest side of 1024: 1024, 512, 256 and so on
        // down to 1.
        EXPECT_EQ(texture->GetLevelCount(), 11u);
    }
}

// Returns an empty image if the frame cannot be read. The fatal ASSERT macros cannot be used in a
// function that returns a value, so callers compare the width or the data size themselves before
// touching pixels.
Image readFrame() {
    Image image;
    GlDevice* gl = glDeviceOf(scene->device);
    EXPECT_NE(gl, nullptr);
    if (gl != nullptr) {
        EXPECT_TRUE(readBackBuffer(*gl, &image.rgba, &image.width, &image.height));
    }
    return image;
}

void setLightAndCamera(ID3DXEffect* effect, Vec3 eye, const Matrix4& world,
                       const Matrix4& worldViewProjection) {
    const float globalAmbient[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    effect->SetMatrix("worldMatrix", &world);
    // The world matrix stands in for its inverse transpose. For rotation with uniform scale the
    // two turn normals to the same direction and differ only in length, which holds for the
    // floor's identity and for shipPreparation. A non-uniform scale would need the real inverse
    // transpose.
    effect->SetMatrix("worldInverseTransposeMatrix", &world);
    effect->SetMatrix("worldViewProjectionMatrix", &worldViewProjection);
    effect->SetValue("cameraPos", &eye, 12);
    effect->SetValue("globalAmbient", globalAmbient, 16);
    effect->SetValue("light.ambient", white, 16);
    effect->SetValue("light.diffuse", white, 16);
    effect->SetValue("light.specular", white, 16);
}

// Draws the floor with one technique and returns the frame. Each parameter is set again on every
// call, so the result does not depend on which test ran before.
Image renderFloor(const char* technique, Vec3 eye) {
    ID3DXEffect* effect = scene->floorEffect;
    const Matrix4 identity, vp = viewProjection(eye, {0, 0, 0});
    setLightAndCamera(effect, eye, identity, vp);
    // The light hangs 4 units above the floor's centre and points straight down, so the pool
    // should be centred on the origin, which is also where the camera looks.
    const float lightDir[3] = {0, -1, 0}, lightPos[3] = {0, 4, 0};
    effect->SetValue("light.dir", lightDir, 12);
    effect->SetValue("light.pos", lightPos, 12);
    // The cone angles are in radians, 30 and 100 degrees.
    effect->SetFloat("light.spotInnerCone", 0.5235988f);
    effect->SetFloat("light.spotOuterCone", 1.7453293f);
    effect->SetFloat("light.radius", 8.0f);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1},
                emissive[4] = {0, 0, 0, 1}, specular[4] = {1, 1, 1, 1},
                scaleBias[2] = {0.04f, -0.03f};
    effect->SetValue("material.ambient", ambient, 16);
    effect->SetValue("material.diffuse", diffuse, 16);
    effect->SetValue("material.emissive", emissive, 16);
    effect->SetValue("material.specular", specular, 16);
    effect->SetFloat("material.shininess", 90.0f);
    effect->SetTexture("colorMapTexture", scene->colorMap);
    effect->SetTexture("normalMapTexture", scene->normalMap);
    effect->SetValue("scaleBias", scaleBias, 8);
    effect->SetTexture("heightMapTexture", scene->heightMap);

    IDirect3DDevice9* device = scene->device;
    // Black gives pixels that nothing covers a brightness of 0, and depth 1.0 is the farthest
    // value, so whatever is drawn first passes the depth test.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    EXPECT_GE(effect->SetTechnique(effect->GetTechniqueByName(technique)), 0) << technique;
    // The vertex layout and stream are device state that drawing the ship's mesh may replace, so
    // they are bound for each floor frame.
    device->SetVertexDeclaration(scene->floorDeclaration);
    device->SetStreamSource(0, scene->floorBuffer, 0, sizeof(FloorVertex));
    UINT passes = 0;
    EXPECT_GE(effect->Begin(&passes, 0), 0);
    for (UINT pass = 0; pass < passes; ++pass) {
        // EndPass must be paired with a BeginPass that succeeded, so a failed pass is skipped
        // whole.
        if (effect->BeginPass(pass) >= 0) {
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
            effect->EndPass();
        }
    }
    effect->End();
    device->EndScene();
    return readFrame();
}

// The ship as the program prepares it: centred, scaled into the unit sphere
// and turned half round about Y, so that its nose points along +Z.
Matrix4 shipPreparation() {
    void* vertices = nullptr;
    D3DXVECTOR3 centre;
    float radius = 1;
    if (SUCCEEDED(scene->ship->LockVertexBuffer(0, &vertices))) {
        // The bounding sphere reads a position at the start of each vertex and steps by the size
        // derived from the mesh's vertex format, so normals and other data in between are passed
        // over.
        D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(vertices),
                                  scene->ship->GetNumVertices(),
                                  D3DXGetFVFVertexSize(scene->ship->GetFVF()), &centre, &radius);
        scene->ship->UnlockVertexBuffer();
    }
    Matrix4 move, turn, result;
    move.m11 = move.m22 = move.m33 = 1.0f / radius;
    // Scaling is applied before this translation, so the centre has to be divided by the radius
    // too. With centre x = 10 and radius 5, a vertex at x = 15 becomes 15 / 5 - 10 / 5 = 1, on the
    // unit sphere.
    move.m41 = -centre.x / radius, move.m42 = -centre.y / radius, move.m43 = -centre.z / radius;
    const Vector3 up{0, 1, 0};
    D3DXMatrixRotationAxis(&turn, &up, 3.14159265f);
    // Moving comes first, so the half turn is about the ship's own centre. In the other order the
    // centre would be subtracted from coordinates that had already been turned, and the ship would
    // end up off the origin.
    D3DXMatrixMultiply(&result, &move, &turn);
    return result;
}

Image renderShip(Vec3 eye) {
    ID3DXEffect* effect = scene->modelEffect;
    // The camera aims at the origin, where shipPreparation puts the ship's centre, so the ship is
    // in the middle of the frame from any eye position.
    const Matrix4 world = shipPreparation(), vp = viewProjection(eye, {0, 0, 0});
    Matrix4 wvp;
    D3DXMatrixMultiply(&wvp, &world, &vp);
    setLightAndCamera(effect, eye, world, wvp);
    const Vec3 lightDir = unit(sub({0, 0, 0}, eye)); // the light looks where the camera looks
    effect->SetValue("light.dir", &lightDir, 12);
    effect->SetTexture("colorMapTexture", scene->whiteTexture);

    IDirect3DDevice9* device = scene->device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    EXPECT_GE(effect->SetTechnique("PerPixelDirectionalLighting"), 0);
    UINT passes = 0;
    EXPECT_GE(effect->Begin(&passes, 0), 0);
    for (UINT pass = 0; pass < passes; ++pass) {
        if (effect->BeginPass(pass) < 0) {
            break;
        }
        for (DWORD i = 0; i < scene->shipMaterials.size(); ++i) {
            const D3DMATERIAL9& m = scene->shipMaterials[i];
            effect->SetValue("material.ambient", &m.Ambient, 16);
            effect->SetValue("material.diffuse", &m.Diffuse, 16);
            effect->SetValue("material.emissive", &m.Emissive, 16);
            effect->SetValue("material.specular", &m.Specular, 16);
            effect->SetFloat("material.shininess", m.Power);
            // Parameters changed between BeginPass and EndPass reach the device only through this
            // call. Without it a subset would be drawn with the values that were last applied.
            effect->CommitChanges();
            scene->ship->DrawSubset(i);
        }
        effect->EndPass();
    }
    effect->End();
    device->EndScene();
    return readFrame();
}

// Seen from above and to the side, the spot's pool is bright around the
// point under the light and fades out toward the floor's far corners.
TEST_F(ContentRender, FloorShowsARoundPoolOfSpotLight) {
    for (const char* technique :
         {"NormalMappingSpotLighting", "ParallaxNormalMappingSpotLighting"}) {
        SCOPED_TRACE(technique);
        // From 9 units up, one floor unit near the centre spans about 2.414 * 240 / 9 = 64 pixels,
        // so the samples 120 pixels out lie roughly 1.9 units from the light's foot.
        const Image top = renderFloor(technique, {0.0f, 9.0f, -0.01f});
        // Fatal, because the sampling below would read outside the data of an empty image.
        ASSERT_EQ(top.width, width);
        savePreview(top, std::string(technique) + "_top");
        const double centre = top.meanBrightness(width / 2, height / 2, 20);
        EXPECT_GT(centre, 200.0);
        // Equal distances from the centre along the axes look alike (round),
        // and the pool has faded well before the image's corners.
        const int r = 120;
        const double left = top.meanBrightness(width / 2 - r, height / 2, 20);
        const double right = top.meanBrightness(width / 2 + r, height / 2, 20);
        const double up = top.meanBrightness(width / 2, height / 2 - r, 20);
        const double down = top.meanBrightness(width / 2, height / 2 + r, 20);
        for (double side : {left, right, up, down}) {
            EXPECT_LT(side, centre);
            // Each side may differ from the mean of the four by a quarter of the centre's
            // brightness, which leaves room for the floor's pattern while still rejecting a pool
            // that is stretched or off centre.
            EXPECT_NEAR(side, (left + right + up + down) / 4, 0.25 * centre);
        }
        EXPECT_LT(top.meanBrightness(25, 25, 20), 0.2 * centre);

        // This view has no brightness checks of its own. It is drawn to be looked at in the
        // preview folder.
        const Image oblique = renderFloor(technique, {0.0f, 2.5f, -5.0f});
        savePreview(oblique, std::string(technique) + "_oblique");
    }
}

// Seen from just above, the highlight at the light's foot is a satin sheen
// over the stones, not a patch burnt out to white: gloss scales it and the
// mortar stays dull.
TEST_F(ContentRender, TheLightsFootIsNotBurntOutToWhite) {
    for (const char* technique :
         {"NormalMappingSpotLighting", "ParallaxNormalMappingSpotLighting"}) {
        SCOPED_TRACE(technique);
        // The eye is close to the line from the light to its foot, so the reflection goes back to
        // the camera and the highlight is at its strongest in the middle of the image.
        const Image top = renderFloor(technique, {0.0f, 2.2f, -0.01f});
        ASSERT_EQ(top.width, width);
        int white = 0, lit = 0;
        for (int y = height / 2 - 40; y < height / 2 + 40; ++y) {
            for (int x = width / 2 - 60; x < width / 2 + 60; ++x) {
                const std::uint8_t* p = top.at(x, y);
                // Each comparison adds 0 or 1. The window is 120 by 80 pixels, 9600 in all, so
                // fewer than 192 may be fully white and more than 4800 must exceed a brightness of
                // 300.
                white += p[0] == 255 && p[1] == 255 && p[2] == 255;
                lit += top.brightness(x, y) > 300;
            }
        }
        EXPECT_LT(white, 120 * 80 / 50) << "at most 2 % clipped";
        EXPECT_GT(lit, 120 * 80 / 2) << "the pool is still bright";
    }
}

// Under a grazing view the parallax offset moves the visible texels, so the
// two techniques show different pictures of the same floor.
TEST_F(ContentRender, ParallaxShiftsTheFloorUnderAGrazingView) {
    // The eye is 1.2 units up and 5 units away, about 13 degrees above the floor, where an offset
    // along the view direction shifts the texture most visibly.
    const Image flat = renderFloor("NormalMappingSpotLighting", {0.0f, 1.2f, -5.0f});
    const Image deep = renderFloor("ParallaxNormalMappingSpotLighting", {0.0f, 1.2f, -5.0f});
    // The loop indexes both images with one counter, so differing sizes must end the test here.
    ASSERT_EQ(flat.rgba.size(), deep.rgba.size());
    double difference = 0;
    for (std::size_t i = 0; i < flat.rgba.size(); i += 4) {
        // Only the red byte of each pixel is compared. The bytes are promoted to int before the
        // subtraction, so a negative difference does not wrap around.
        difference += std::abs(flat.rgba[i] - deep.rgba[i]);
    }
    EXPECT_GT(difference / (flat.rgba.size() / 4), 2.0);
}

// From behind and above, from the side and from the front the ship fills a
// good part of the frame, lit, with its engines glowing at the back.
TEST_F(ContentRender, ShipIsLitAndVisibleFromEverySide) {
    ASSERT_NE(scene->ship, nullptr);
    // The number of materials belongs to this model file. It has to change with the model if that
    // gains or loses a part.
    ASSERT_EQ(scene->shipMaterials.size(), 5u);
    struct View {
        const char* name;
        Vec3 eye;
        bool engines;
    };
    // The prepared ship's nose points along +Z, so an eye at negative z is behind it. Only that
    // view is expected to show the engines.
    const View views[] = {{"ship_behind_above", {0.0f, 1.0f, -2.6f}, true},
                          {"ship_side", {2.8f, 0.4f, 0.0f}, false},
                          {"ship_front", {-1.2f, 0.8f, 2.4f}, false}};
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        const Image image = renderShip(view.eye);
        ASSERT_EQ(image.width, width);
        savePreview(image, view.name);
        int covered = 0, glowing = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p = image.at(x, y);
                // The background is pure black, so a sum above 30 out of 765 counts as ship. At
                // least a twentieth of the frame, 15360 pixels, has to be exceeded.
                covered += p[0] + p[1] + p[2] > 30;
                // Picks out orange: strong red, middling green and little blue. A pixel of (255,
                // 150, 50) counts, while white fails on both green and blue.
                glowing += p[0] > 200 && p[1] > 80 && p[1] < 220 && p[2] < 120;
            }
        }
        EXPECT_GT(covered, width * height / 20);
        if (view.engines) {
            EXPECT_GT(glowing, 50) << "the nozzles should glow";
        }
    }
}

} // namespace
