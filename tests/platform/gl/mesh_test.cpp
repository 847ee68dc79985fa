// The mesh from an X file on the real OpenGL device: loading, the materials
// buffer, the vertex layout, locking, drawing each subset where the matrices
// put it, and keeping its contents across Reset and a context loss.
#include "gl_test_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two squares in clip space at depth 0.5, clockwise on screen: the left one
// (material 0, red) from x -0.9 to -0.1, the right one (material 1, green)
// from 0.1 to 0.9, both from y -0.5 to 0.5. The materials are stated one in
// place with a texture name and one by reference.
const char twoSquares[] = R"(xof 0303txt 0032
Material green { 0;1;0;1;; 4; 0;0;0;; 0;0;0;; }
Mesh squares {
  8;
  -0.9;0.5;0.5;, -0.1;0.5;0.5;, -0.1;-0.5;0.5;, -0.9;-0.5;0.5;,
   0.1;0.5;0.5;,  0.9;0.5;0.5;,  0.9;-0.5;0.5;,  0.1;-0.5;0.5;;
  2; 4;0,1,2,3;, 4;4,5,6,7;;
  MeshNormals { 1; 0;0;-1;; 2; 4;0,0,0,0;, 4;0,0,0,0;; }
  MeshMaterialList { 2; 2; 0, 1;;
    Material { 1;0;0;1;; 8; 1;1;1;; 0;0;0;; TextureFilename { "maps\\hull.dds"; } }
    { green }
  }
}
)";

// One triangle wound counter-clockwise on screen, and no materials.
const char backFacing[] = R"(xof 0303txt 0032
Mesh { 3; -0.5;-0.5;0.5;, 0;0.5;0.5;, 0.5;-0.5;0.5;; 1; 3;0,2,1;; }
)";

// Named after the running test too: CTest runs the cases of this file in
// parallel, and two cases writing one file would hand each other torn reads.
std::string writeFile(const std::string& name, std::string_view text) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = (programScratchFolder() / (test + "_" + name)).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 m;
    m.m41 = x, m.m42 = y, m.m43 = z;
    return m;
}

const Rgba blackPixel{0, 0, 0, 255};
const Rgba redPixel{255, 0, 0, 255};
const Rgba greenPixel{0, 255, 0, 255};
const D3DCOLORVALUE redValue{1, 0, 0, 1};
const D3DCOLORVALUE greenValue{0, 1, 0, 1};
const D3DCOLORVALUE whiteValue{1, 1, 1, 1};

class GlMeshTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        createDevice(windowedParameters(160, 120));
        effect_ = loadEffect("mesh_solid", solidEffect);
        ASSERT_NE(effect_, nullptr);
    }

    HRESULT load(const std::string& path, ID3DXMesh** mesh, ID3DXBuffer** materials = nullptr,
                 DWORD* count = nullptr) {
        const HRESULT hr = D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, device_, nullptr,
                                              materials, nullptr, count, mesh);
        keep(*mesh);
        if (materials) {
            keep(*materials);
        }
        return hr;
    }

    // The subsets in the given colours over opaque black, moved by
    // `transform`, the way the program draws its ship: parameters, commit,
    // draw, per subset.
    void drawSubsets(ID3DXMesh* mesh, const std::vector<std::pair<DWORD, D3DCOLORVALUE>>& subsets,
                     const Matrix4& transform, const char* technique = "Solid") {
        clear(0xFF000000);
        ASSERT_EQ(effect_->SetTechnique(technique), D3D_OK);
        ASSERT_EQ(effect_->SetMatrix("transform", &transform), D3D_OK);
        UINT passes = 0;
        ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
        for (UINT pass = 0; pass < passes; ++pass) {
            ASSERT_EQ(effect_->BeginPass(pass), D3D_OK);
            for (const auto& [subset, color] : subsets) {
                ASSERT_EQ(effect_->SetValue("color", &color, 16), D3D_OK);
                ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
                EXPECT_EQ(mesh->DrawSubset(subset), D3D_OK);
            }
            ASSERT_EQ(effect_->EndPass(), D3D_OK);
        }
        ASSERT_EQ(effect_->End(), D3D_OK);
        readBack();
    }

    void expectPixels(const std::vector<std::pair<std::array<int, 2>, Rgba>>& expected) {
        for (const auto& [at, color] : expected) {
            EXPECT_TRUE(near(pixel(at[0], at[1]), color))
                << "pixel (" << at[0] << ", " << at[1] << ") is " << pixel(at[0], at[1])
                << ", expected " << color;
        }
    }

    ID3DXEffect* effect_ = nullptr;
};

TEST_F(GlMeshTest, LoadsCountsLayoutAndMaterials) {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 99;
    ASSERT_EQ(load(writeFile("squares.x", twoSquares), &mesh, &materials, &count), D3D_OK);
    EXPECT_EQ(mesh->GetNumVertices(), 8u);
    EXPECT_EQ(mesh->GetNumFaces(), 4u);
    EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL);
    EXPECT_EQ(D3DXGetFVFVertexSize(mesh->GetFVF()), 24u);

    // Every element at its own offset, then the end marker; entries after it untouched.
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    std::fill(std::begin(declaration), std::end(declaration),
              D3DVERTEXELEMENT9{0x5A5A, 0x5A5A, 0x5A, 0x5A, 0x5A, 0x5A});
    ASSERT_EQ(mesh->GetDeclaration(declaration), D3D_OK);
    EXPECT_EQ(declaration[0].Usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(declaration[0].Offset, 0);
    EXPECT_EQ(declaration[0].Type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(declaration[1].Usage, D3DDECLUSAGE_NORMAL);
    EXPECT_EQ(declaration[1].Offset, 12);
    EXPECT_EQ(declaration[2].Stream, 0xFF);
    EXPECT_EQ(declaration[2].Type, D3DDECLTYPE_UNUSED);
    EXPECT_EQ(declaration[3].Stream, 0x5A5A);

    ASSERT_EQ(count, 2u);
    ASSERT_NE(materials, nullptr);
    ASSERT_GE(materials->GetBufferSize(), 2 * sizeof(D3DXMATERIAL));
    const auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    EXPECT_EQ(records[0].MatD3D.Diffuse.r, 1.0f);
    EXPECT_EQ(records[0].MatD3D.Power, 8.0f);
    ASSERT_NE(records[0].pTextureFilename, nullptr);
    EXPECT_STREQ(records[0].pTextureFilename, "maps\\\\hull.dds");
    // The name lies inside the buffer itself, after the records.
    const auto* begin = static_cast<const char*>(materials->GetBufferPointer());
    EXPECT_GE(records[0].pTextureFilename, begin + 2 * sizeof(D3DXMATERIAL));
    EXPECT_LT(records[0].pTextureFilename, begin + materials->GetBufferSize());
    EXPECT_EQ(records[1].MatD3D.Diffuse.g, 1.0f);
    EXPECT_EQ(records[1].pTextureFilename, nullptr);
}

TEST_F(GlMeshTest, AMeshWithoutMaterialsHasNoMaterialsBuffer) {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = reinterpret_cast<ID3DXBuffer*>(this); // must be overwritten
    DWORD count = 99;
    ASSERT_EQ(load(writeFile("back.x", backFacing), &mesh, &materials, &count), D3D_OK);
    EXPECT_EQ(materials, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ);
}

TEST_F(GlMeshTest, BadCallsAndFilesFailWithoutAMesh) {
    const std::string good = writeFile("good.x", twoSquares);
    const std::string malformed = writeFile("bad.x", "xof 0303txt 0032 Mesh { 3; 0;0;0;; }");
    const std::string directory = std::string(VANTOREL_BINARY_ROOT);
    const ScratchFolder scratch("vantorel-mesh-fifo");
    const std::string fifo = (scratch.path() / "mesh.x").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ID3DXBuffer* adjacency = nullptr;
    const struct {
        const char* name;
        const char* path;
        IDirect3DDevice9* device;
        ID3DXBuffer** adjacency;
        HRESULT expected;
    } cases[] = {
        {"missing file", "no/such/file.x", device_, nullptr, E_FAIL},
        {"a directory", directory.c_str(), device_, nullptr, E_FAIL},
        {"a FIFO", fifo.c_str(), device_, nullptr, E_FAIL},
        {"malformed file", malformed.c_str(), device_, nullptr, D3DXERR_INVALIDDATA},
        {"no path", nullptr, device_, nullptr, D3DERR_INVALIDCALL},
        {"no device", good.c_str(), nullptr, nullptr, D3DERR_INVALIDCALL},
        {"adjacency asked for", good.c_str(), device_, &adjacency, E_NOTIMPL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(this);
        ID3DXBuffer* materials = nullptr;
        EXPECT_EQ(D3DXLoadMeshFromXA(c.path, D3DXMESH_MANAGED, c.device, c.adjacency, &materials,
                                     nullptr, nullptr, &mesh),
                  c.expected);
        EXPECT_EQ(mesh, nullptr);
        EXPECT_EQ(materials, nullptr);
    }
    EXPECT_EQ(D3DXLoadMeshFromXA(good.c_str(), D3DXMESH_MANAGED, device_, nullptr, nullptr, nullptr,
                                 nullptr, nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(GlMeshTest, EachSubsetDrawsWhereTheMatricesPutIt) {
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(load(writeFile("squares.x", twoSquares), &mesh), D3D_OK);
    // Moved up by a quarter of the screen: the squares span rows 15 to 75.
    drawSubsets(mesh, {{0, redValue}, {1, greenValue}}, translation(0, 0.25f, 0));
    savePng("mesh_two_subsets");
    expectPixels({{{40, 20}, redPixel},
                  {{120, 20}, greenPixel},
                  {{40, 100}, blackPixel}, // below the moved squares
                  {{80, 45}, blackPixel},  // between them
                  {{40, 8}, blackPixel}}); // above them

    // Subset 1 alone, and a subset beyond the materials, which draws nothing.
    drawSubsets(mesh, {{1, greenValue}, {2, whiteValue}}, translation(0, 0.25f, 0));
    expectPixels({{{40, 20}, blackPixel}, {{120, 20}, greenPixel}, {{80, 45}, blackPixel}});
}

TEST_F(GlMeshTest, TheFileWindingIsKeptSoBackFacesAreCulled) {
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(load(writeFile("back.x", backFacing), &mesh), D3D_OK);
    drawSubsets(mesh, {{0, whiteValue}}, Matrix4{});
    expectPixels({{{80, 60}, blackPixel}});
    drawSubsets(mesh, {{0, whiteValue}}, Matrix4{}, "NoCull");
    expectPixels({{{80, 60}, {255, 255, 255, 255}}});
}

TEST_F(GlMeshTest, LockedVerticesAreUploadedAndSurviveResetAndContextLoss) {
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(load(writeFile("squares.x", twoSquares), &mesh), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
    EXPECT_EQ(mesh->LockVertexBuffer(0, &data), D3DERR_INVALIDCALL); // already locked
    // Down by half the screen: the squares now span rows 60 to 120.
    auto* vertices = static_cast<float*>(data);
    for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
        vertices[v * 6 + 1] -= 0.5f;
    }
    ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
    EXPECT_EQ(mesh->UnlockVertexBuffer(), D3DERR_INVALIDCALL);

    const std::vector<std::pair<std::array<int, 2>, Rgba>> moved = {
        {{40, 100}, redPixel}, {{120, 100}, greenPixel}, {{40, 40}, blackPixel}};
    drawSubsets(mesh, {{0, redValue}, {1, greenValue}}, Matrix4{});
    expectPixels(moved);

    ASSERT_EQ(device_->Reset(&parameters_), D3D_OK);
    drawSubsets(mesh, {{0, redValue}, {1, greenValue}}, Matrix4{});
    expectPixels(moved);

    simulateContextLoss(*gl_);
    ASSERT_EQ(device_->Reset(&parameters_), D3D_OK);
    drawSubsets(mesh, {{0, redValue}, {1, greenValue}}, Matrix4{});
    savePng("mesh_after_context_loss");
    expectPixels(moved);

    // A read-only lock leaves the GPU copy alone but still hands out the vertices.
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    EXPECT_FLOAT_EQ(static_cast<float*>(data)[1], 0.0f); // 0.5 - 0.5
    ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
}

// Colours each pixel by its normal, so the shape and its shading show.
const char normalColorEffect[] = R"(uniform mat4 transform;
in vec3 position : POSITION;
in vec3 normal : NORMAL;
varying vec3 shade;
out vec4 fragColor;
void vs() { gl_Position = transform * vec4(position, 1.0); shade = normal * 0.5 + 0.5; }
void fs() { fragColor = vec4(shade, 1.0); }
technique Shaded { pass P { vertex = vs; fragment = fs; } }
)";

// A real model from elsewhere, seen from the front through a matrix that maps
// its bounding box onto the middle of the screen: what is drawn must fill
// exactly that rectangle.
TEST_F(GlMeshTest, ARealModelFillsTheRectangleItsMatrixMapsItTo) {
    const std::filesystem::path model =
        VANTOREL_SOURCE_ROOT "/../shared/testdata/x/fromtruespace_bin32.x";
    if (!std::filesystem::exists(model)) {
        GTEST_SKIP() << "no shared test data at " << model;
    }
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(load(model.string(), &mesh), D3D_OK);
    ASSERT_EQ(mesh->GetFVF() & D3DFVF_NORMAL, D3DFVF_NORMAL);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    const UINT stride = D3DXGetFVFVertexSize(mesh->GetFVF()) / 4;
    const auto* vertices = static_cast<const float*>(data);
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], vertices[v * stride + axis]);
            high[axis] = std::max(high[axis], vertices[v * stride + axis]);
        }
    }
    ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);

    // x and y to -0.8 .. 0.8, z to 0.1 .. 0.9, one scale for x and y.
    const float scale = 1.6f / std::max(high[0] - low[0], high[1] - low[1]);
    Matrix4 fit;
    fit.m11 = scale;
    fit.m22 = scale;
    fit.m33 = 0.8f / (high[2] - low[2]);
    fit.m41 = -(low[0] + high[0]) / 2 * scale;
    fit.m42 = -(low[1] + high[1]) / 2 * scale;
    fit.m43 = 0.1f - low[2] * fit.m33;

    ID3DXEffect* shaded = loadEffect("mesh_shaded", normalColorEffect);
    ASSERT_NE(shaded, nullptr);
    clear(0xFF000000);
    ASSERT_EQ(shaded->SetTechnique("Shaded"), D3D_OK);
    ASSERT_EQ(shaded->SetMatrix("transform", &fit), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(shaded->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(shaded->BeginPass(0), D3D_OK);
    EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
    ASSERT_EQ(shaded->EndPass(), D3D_OK);
    ASSERT_EQ(shaded->End(), D3D_OK);
    readBack();
    savePng("mesh_real_model");

    int left = width_, right = -1, top = height_, bottom = -1, covered = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (!near(pixel(x, y), blackPixel, 0)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                ++covered;
            }
        }
    }
    auto column = [&](float clipX) { return (clipX + 1) / 2 * width_; };
    auto row = [&](float clipY) { return (1 - clipY) / 2 * height_; };
    const float halfWidth = (high[0] - low[0]) / 2 * scale,
                halfHeight = (high[1] - low[1]) / 2 * scale;
    EXPECT_NEAR(left, column(-halfWidth), 2);
    EXPECT_NEAR(right, column(halfWidth), 2);
    EXPECT_NEAR(top, row(halfHeight), 2);
    EXPECT_NEAR(bottom, row(-halfHeight), 2);
    EXPECT_GT(covered, width_ * height_ / 20);
}

} // namespace
