// A frame's drawing allocates nothing: parameter changes, technique lookup,
// passes, DrawPrimitive, DrawSubset and DrawTextA on a real device. The
// counting operator new of tests/support counts only on this test's thread,
// so the driver's worker threads do not count.
#include "gl_test_support.h"

#include "tests/support/allocation_counter.h"

// The driver's compiler library pairs its own operator new with the replaced
// delete of tests/support; under AddressSanitizer that pairing would be reported as a
// mismatch although both ends are malloc and free underneath.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

namespace {

// Parameters of every kind the program sends, struct members with long names
// among them (names past the small-string size are where a lookup that builds
// a string would allocate).
const char* const litEffect = R"(struct Light {
    vec3 directionOfTheLight;
    vec4 diffuseColourOfTheLight;
};
uniform mat4 worldViewProjectionMatrix;
uniform Light light;
uniform float shininess;
uniform sampler2D colorMapTexture;
sampler colorMapTexture { filter = anisotropic; address = wrap; maxAnisotropy = 16; }
in vec3 position : POSITION;
out vec4 fragColor;
void vs() { gl_Position = worldViewProjectionMatrix * vec4(position, 1.0); }
void fs() {
    fragColor = light.diffuseColourOfTheLight * texture(colorMapTexture, vec2(0.5)) * shininess +
                vec4(light.directionOfTheLight, 0.0);
}
technique PerPixelLighting { pass P0 { vertex = vs; fragment = fs; } pass P1 { vertex = vs; fragment = fs; } }
)";

const char triangleWithMaterial[] = R"(xof 0303txt 0032
Mesh {
  3; -0.5;-0.5;0.5;, 0;0.5;0.5;, 0.5;-0.5;0.5;;
  1; 3;0,1,2;;
  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 8; 1;1;1;; 0;0;0;; } }
}
)";

const std::array<TexturedVertex, 6> quadVertices = fullScreenQuad;

class DrawAllocationTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        createDevice(windowedParameters(160, 120));
    }

    ID3DXMesh* loadTriangleMesh() {
        const std::string path = (programScratchFolder() / "triangle.x").string();
        std::ofstream(path, std::ios::binary) << triangleWithMaterial;
        ID3DXMesh* mesh = nullptr;
        ID3DXBuffer* materials = nullptr;
        DWORD count = 0;
        EXPECT_EQ(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, device_, nullptr, &materials,
                                     nullptr, &count, &mesh),
                  D3D_OK);
        if (materials) {
            materials->Release();
        }
        return keep(mesh);
    }
};

TEST_F(DrawAllocationTest, AFrameOfParametersPassesDrawsAndTextAllocatesNothing) {
    ID3DXEffect* effect = loadEffect("lit", litEffect);
    IDirect3DVertexBuffer9* quad = makeVertexBuffer(quadVertices);
    IDirect3DVertexDeclaration9* declaration = makeDeclaration(texturedElements);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device_, 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    keep(texture);
    ID3DXMesh* mesh = loadTriangleMesh();
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(device_, -10, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                              "Arial", &font),
              D3D_OK);
    keep(font);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(mesh, nullptr);
    const char status[] = "FPS: 1234\nMultisample anti-aliasing: 4x\n\tCamera\n  Position: "
                          "x:1.25 y:-0.50 z:3.00\nPress H to display help";

    D3DXMATRIX transform;
    transform.m11 = transform.m22 = transform.m33 = transform.m44 = 1.0f;
    auto frame = [&](float t) {
        EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0),
                  D3D_OK);
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        transform.m41 = t;
        const float direction[3] = {t, -1.0f, 0.0f};
        const float colour[4] = {1.0f, t, 0.5f, 1.0f};
        EXPECT_EQ(effect->SetMatrix("worldViewProjectionMatrix", &transform), D3D_OK);
        EXPECT_EQ(effect->SetValue("light.directionOfTheLight", direction, sizeof direction),
                  D3D_OK);
        EXPECT_EQ(effect->SetValue("light.diffuseColourOfTheLight", colour, sizeof colour), D3D_OK);
        EXPECT_EQ(effect->SetFloat("shininess", 0.5f + t), D3D_OK);
        EXPECT_EQ(effect->SetTexture("colorMapTexture", texture), D3D_OK);
        EXPECT_LT(effect->SetFloat("notDeclaredByTheEffectAtAll", 1.0f), 0);
        D3DXHANDLE technique = effect->GetTechniqueByName("PerPixelLighting");
        ASSERT_EQ(effect->SetTechnique(technique), D3D_OK);
        EXPECT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
        EXPECT_EQ(device_->SetStreamSource(0, quad, 0, sizeof(TexturedVertex)), D3D_OK);
        EXPECT_EQ(device_->SetTexture(0, texture), D3D_OK);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
        for (UINT pass = 0; pass < passes; ++pass) {
            ASSERT_EQ(effect->BeginPass(pass), D3D_OK);
            EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
            EXPECT_EQ(effect->SetValue("light.diffuseColourOfTheLight", colour, sizeof colour),
                      D3D_OK);
            EXPECT_EQ(effect->CommitChanges(), D3D_OK);
            EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
            EXPECT_EQ(effect->EndPass(), D3D_OK);
        }
        EXPECT_EQ(effect->End(), D3D_OK);
        RECT rect{4, 2, 160, 120};
        EXPECT_GT(font->DrawTextA(nullptr, status, -1, &rect, DT_EXPANDTABS, 0xFFFFFF00), 0);
        EXPECT_EQ(device_->EndScene(), D3D_OK);
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };

    // The first frames may build the driver's state for each draw; after
    // that a frame must not allocate.
    for (int i = 0; i < 3; ++i) {
        frame(0.0f);
    }
    allocation_counter::startCountingAllocations();
    for (int i = 1; i <= 5; ++i) {
        frame(0.01f * static_cast<float>(i));
    }
    EXPECT_EQ(allocation_counter::stopCountingAllocations(), 0);
}

} // namespace
