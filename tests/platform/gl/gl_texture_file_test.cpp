// Textures from files: real DDS files drawn texel for texel against their
// reference decodes, refusals, and a lit, normal-mapped floor drawn with the
// project's own floor textures and saved as a PNG.
#include "gl_test_support.h"
#include "platform/gl/gl_device_state.h"
#include "platform/image/image.h"

#include <cmath>
#include <filesystem>

namespace {

// The trailing slash lets file names be appended directly. The folder lies beside the source tree
// and may be absent, in which case the tests that need it skip.
const std::string testData = VANTOREL_SOURCE_ROOT "/../shared/testdata/dds/";

class GlTextureFileTest : public GlDeviceTest {
  protected:
    // Draws the texture over a back buffer of its own size, texel for texel.
    void drawTextureAtSize(IDirect3DTexture9* texture, UINT width, UINT height) {
        // With the back buffer as large as the texture's top level, the full-screen quad gives
        // each pixel one texel, so read-back bytes can be compared with decoded image bytes index
        // by index.
        D3DPRESENT_PARAMETERS p = windowedParameters(width, height);
        if (device_ == nullptr) {
            createDevice(p);
        } else {
            ASSERT_EQ(device_->Reset(&p), D3D_OK);
        }
        ID3DXEffect* effect = loadEffect("textured", texturedEffect);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->SetTexture("image", texture), D3D_OK);
        clear();
        draw(effect, "Textured", makeDeclaration(texturedElements),
             makeVertexBuffer(fullScreenQuad), sizeof(TexturedVertex), 2);
        readBack();
    }
};

TEST_F(GlTextureFileTest, DrawsDdsFilesAsTheirReferenceDecodes) {
    if (!std::filesystem::exists(testData)) {
        GTEST_SKIP() << "../shared/testdata is absent";
    }
    // tolerance is the largest difference allowed in a byte, on the 0 to 255 scale. It is wider
    // for the DXT files, where decoders may round the interpolated colours differently.
    struct Case {
        const char* dds;
        const char* png;
        int tolerance;
        bool redOnly = false; // a grey reference of a one-channel file
    };
    // clang-format off
    const Case cases[] = {
        {"argb-32bpp_MipMaps-1.dds", "argb-32bpp_MipMaps-1.png", 1},
        {"uncompressed_rgb.dds", "uncompressed_rgb.png", 1},
        {"uncompressed_l.dds", "uncompressed_l.png", 1},
        {"dxt1-rgb-4bbp-noalpha_MipMaps-1.dds", "dxt1-rgb-4bbp-noalpha_MipMaps-1.png", 8},
        {"dxt3-argb-8bbp-explicitalpha_MipMaps-1.dds", "dxt3-argb-8bbp-explicitalpha_MipMaps-1.png", 8},
        {"dxt5-argb-8bbp-interpolatedalpha_MipMaps-1.dds", "dxt5-argb-8bbp-interpolatedalpha_MipMaps-1.png", 8},
        {"ati1.dds", "ati1.png", 2, true},
        {"ati2.dds", "ati2.png", 2},
        {"bc5_unorm.dds", "bc5_unorm.png", 2},
    };
    // clang-format on
    createDevice(windowedParameters(64, 64));
    // Without RGTC in the context the first round could not sample these files as stored, and the
    // two rounds would not differ.
    ASSERT_TRUE(features(*gl_).rgtc);
    // Each file as the context samples it, then the RGTC files once more decoded
    // on the CPU, as for a context without RGTC.
    std::vector<Case> runs(std::begin(cases), std::end(cases));
    for (const Case& c : cases) {
        // rfind with start 0 matches at the beginning of the name only. Three of the nine files
        // pass, so runs ends up with 9 + 3 = 12 entries.
        if (std::string(c.dds).rfind("ati", 0) == 0 || std::string(c.dds).rfind("bc5", 0) == 0) {
            runs.push_back(c);
        }
    }
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const Case& c = runs[run];
        // Indices 0 to 8 are the listed cases and run with the flag on; 9 to 11 are the repeats
        // and run with it off. The flag is set ahead of the load below, so that the load sees it.
        gl_->glFeatures.rgtc = run < std::size(cases);
        SCOPED_TRACE(gl_->glFeatures.rgtc ? "as stored" : "decoded on the CPU");
        DecodedImage reference;
        ASSERT_TRUE(readImageFile((testData + c.png).c_str(), reference)) << c.png;
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(device_, (testData + c.dds).c_str(), &texture), D3D_OK)
            << c.dds;
        keep(texture);
        EXPECT_EQ(texture->GetLevelCount(), fullMipLevelCount(reference.width, reference.height))
            << c.dds;
        drawTextureAtSize(texture, reference.width, reference.height);
        // Equal widths are needed before the byte loop, since otherwise the same index would name
        // different pixels in the two images.
        ASSERT_EQ(width_, static_cast<int>(reference.width));
        const std::vector<uint8_t>& expected = reference.levels[0].data;
        int worst = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Every fourth byte from 0 is red. A grey reference repeats the value in green and
            // blue, which the drawn one-channel texture need not do, so those bytes are left out.
            if (!c.redOnly || i % 4 == 0) {
                worst = std::max(worst, std::abs(expected[i] - pixels_[i]));
            }
        }
        // The worst byte is checked once per file, so a bad decode gives one failure and not one
        // per byte.
        EXPECT_LE(worst, c.tolerance) << c.dds;
    }
    gl_->glFeatures.rgtc = true;
}

// Signed BC5 samples -1..1, the same from RGTC blocks as decoded on the CPU:
// drawn as value * 0.5 + 0.5 and compared with the CPU decode of the blocks.
TEST_F(GlTextureFileTest, SignedRedGreenBlocksSampleAsSignedValues) {
    // 4 x 4, one BC5S block: red runs through its eight palette entries, green
    // holds the four-value palette with -127 and 127.
    std::vector<std::uint8_t> blocks = {0x7F, 0x81, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA,
                                        0x9C, 0x64, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
    // The magic word takes 4 bytes and the header 124, which makes 128; the DX10 extension adds
    // 20. The 16-byte block follows, for a file of 164 bytes.
    std::vector<std::uint8_t> file(128 + 20, 0);
    auto put = [&](std::size_t at, std::uint32_t v) { std::memcpy(&file[at], &v, 4); };
    put(0, 0x20534444), put(4, 124), put(8, 0x1007), put(12, 4), put(16, 4), put(76, 32);
    // The four-character code reads DX10 in the file, which announces the extension that starts at
    // 128.
    put(80, 0x4), put(84, 0x30315844), put(108, 0x1000);
    put(128, 84), put(132, 3), put(140, 1); // DXGI BC5_SNORM, 2D, one texture
    file.insert(file.end(), blocks.begin(), blocks.end());
    const std::string path = (programScratchFolder() / "bc5_snorm.dds").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    std::vector<std::uint8_t> decoded;
    ASSERT_TRUE(
        decodeBlocksToRgba8(ImageFormat::Bc5Signed, 4, 4, blocks.data(), blocks.size(), decoded));
    createDevice(windowedParameters(4, 4));
    // The back buffer holds 0 to 1 only, so the shader moves -1..1 into that range; drawn as they
    // are, negative samples would all become 0.
    ID3DXEffect* effect = loadEffect("signed", R"(uniform sampler2D image;
sampler image { filter = point; address = clamp; }
in vec3 position : POSITION;
in vec2 texCoord : TEXCOORD0;
varying vec2 uv;
out vec4 fragColor;
void vs() { gl_Position = vec4(position, 1.0); uv = texCoord; }
void fs() { fragColor = texture(image, uv) * 0.5 + 0.5; }
technique Textured { pass P { vertex = vs; fragment = fs; } }
)");
    ASSERT_NE(effect, nullptr);
    for (bool rgtc : {true, false}) {
        SCOPED_TRACE(rgtc ? "as stored" : "decoded on the CPU");
        gl_->glFeatures.rgtc = rgtc;
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture), D3D_OK);
        keep(texture);
        ASSERT_EQ(effect->SetTexture("image", texture), D3D_OK);
        clear();
        draw(effect, "Textured", makeDeclaration(texturedElements),
             makeVertexBuffer(fullScreenQuad), sizeof(TexturedVertex), 2);
        readBack();
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            // Bytes -128 and -127 both mean -1, hence the clamp. Byte 0x81 is -127 and gives 0,
            // byte 0 gives 127.5 and rounds to 128, and byte 127 gives 255.
            const float value =
                std::max(static_cast<float>(static_cast<std::int8_t>(decoded[i])), -127.0f) /
                127.0f;
            const int expected = static_cast<int>(std::lround((value * 0.5f + 0.5f) * 255.0f));
            EXPECT_NEAR(pixels_[i], expected, 2) << "byte " << i;
        }
    }
    gl_->glFeatures.rgtc = true;
}

TEST_F(GlTextureFileTest, RefusesWhatItCannotShowAndLoadsBptcWhereOffered) {
    createDevice(windowedParameters(32, 32));
    IDirect3DTexture9* texture = nullptr;
    // Failure HRESULTs are negative, so this accepts any error code. The three loads are a missing
    // file, a file that is no image and a null path.
    EXPECT_LT(
        D3DXCreateTextureFromFileA(device_, VANTOREL_BINARY_ROOT "/no_such_texture.dds", &texture),
        0);
    EXPECT_LT(D3DXCreateTextureFromFileA(device_, VANTOREL_SOURCE_ROOT "/Content/Shaders/README.md",
                                         &texture),
              0);
    EXPECT_LT(D3DXCreateTextureFromFileA(device_, nullptr, &texture), 0);
    EXPECT_EQ(texture, nullptr);
    EXPECT_LT(D3DXCreateTexture(device_, 0, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
              0);
    EXPECT_LT(D3DXCreateTexture(device_, 4, 4, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), 0);
    EXPECT_EQ(texture, nullptr);
    if (!std::filesystem::exists(testData)) {
        GTEST_SKIP() << "../shared/testdata is absent";
    }
    for (const char* name :
         {"unimplemented_dxgi_format.dds", "unimplemented_pfflags.dds",
          "unimplemented_pixel_format.dds", "unsupported_bitcount.dds", "zero_mask_totals.dds"}) {
        EXPECT_LT(D3DXCreateTextureFromFileA(device_, (testData + name).c_str(), &texture), 0)
            << name;
        EXPECT_EQ(texture, nullptr);
    }
    const bool bptc = features(*gl_).bptc;
    for (const char* name : {"bc7-argb-8bpp_MipMaps-1.dds", "bc6h.dds"}) {
        const HRESULT hr = D3DXCreateTextureFromFileA(device_, (testData + name).c_str(), &texture);
        // The load must succeed exactly when the context offers BPTC, so the test holds on either
        // kind of driver.
        EXPECT_EQ(SUCCEEDED(hr), bptc) << name;
        if (texture) {
            texture->Release();
        }
        // Cleared so that a refused second file cannot leave the released first texture here to be
        // released again.
        texture = nullptr;
    }
}

// The floor's vertex: position, texture coordinate, normal, tangent.
struct FloorVertex {
    // Twelve floats, 48 bytes; the offsets 0, 12, 20 and 32 in the test's element table follow
    // this order.
    float position[3], uv[2], normal[3], tangent[4];
};

// Vectors are rows multiplied from the left, so translation sits in the fourth row and the view
// comes before the projection in the product.
Matrix4 floorViewProjection() {
    // Eye (0, 3, -4) looking at the origin, 60 degrees vertical, 4:3.
    const float ys = 1.0f / std::tan(0.5235988f), xs = ys / (4.0f / 3.0f), zn = 0.1f, zf = 100.0f;
    const float len = 5.0f, zy = -3.0f / len, zz = 4.0f / len; // forward = (0, -0.6, 0.8)
    const float uy = zz, uz = -zy;                             // up = (0, 0.8, 0.6)
    // The last row is minus the eye's dot product with each axis: 3 * 0.8 - 4 * 0.6 = 0 for up and
    // -1.8 - 3.2 = -5 for forward, so the world origin ends up at view (0, 0, 5).
    const Matrix4 view{
        1, 0, 0, 0, 0, uy, zy, 0, 0, uz, zz, 0, 0, -(3 * uy - 4 * uz), -(3 * zy - 4 * zz), 1};
    // After division by w, which is the view z, depth runs from 0 at zn to 1 at zf.
    const Matrix4 projection{
        xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    Matrix4 r;
    const float* a = &view.m11;
    const float* b = &projection.m11;
    float* o = &r.m11;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            o[i * 4 + j] = 0;
            for (int k = 0; k < 4; ++k) {
                o[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
            }
        }
    }
    return r;
}

TEST_F(GlTextureFileTest, DrawsALitNormalMappedFloorAndSavesIt) {
    D3DPRESENT_PARAMETERS p = windowedParameters(640, 480);
    DWORD levels = 0;
    if (SUCCEEDED(direct3D_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                        D3DMULTISAMPLE_4_SAMPLES, &levels))) {
        p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    }
    createDevice(p);
    IDirect3DTexture9* colorMap = nullptr;
    IDirect3DTexture9* normalMap = nullptr;
    // These paths and the effect's are relative, so the test has to be started from the folder
    // that holds Content and tests.
    ASSERT_EQ(
        D3DXCreateTextureFromFileA(device_, "Content/Textures/floor_color_map.dds", &colorMap),
        D3D_OK);
    keep(colorMap);
    ASSERT_EQ(
        D3DXCreateTextureFromFileA(device_, "Content/Textures/floor_normal_map.dds", &normalMap),
        D3D_OK);
    keep(normalMap);

    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFileA(device_, "tests/platform/gl/effects/lit_normal_mapped.fx",
                                        nullptr, nullptr, 0, nullptr, &effect, &errors),
              D3D_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    keep(effect);
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 20, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
        {0, 32, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TANGENT, 0},
        D3DDECL_END(),
    };
    // An 8 x 8 floor facing +y, u toward +x, v toward -z, clockwise from above.
    auto v = [](float x, float z, float u, float tv) {
        return FloorVertex{{x, 0, z}, {u, tv}, {0, 1, 0}, {1, 0, 0, 1}};
    };
    // Texture coordinates go from 0 to 4 over 8 units of floor, one texture width for every 2
    // units.
    const std::array<FloorVertex, 6> floor = {
        v(-4, 4, 0, 0),  v(4, 4, 4, 0), v(-4, -4, 0, 4),
        v(-4, -4, 0, 4), v(4, 4, 4, 0), v(4, -4, 4, 4),
    };
    const Matrix4 viewProjection = floorViewProjection();
    const float cameraPos[3] = {0, 3, -4}, lightPos[3] = {0, 1.2f, 0};
    ASSERT_EQ(effect->SetMatrix("worldViewProjectionMatrix", &viewProjection), D3D_OK);
    ASSERT_EQ(effect->SetValue("cameraPos", cameraPos, 12), D3D_OK);
    ASSERT_EQ(effect->SetValue("lightPos", lightPos, 12), D3D_OK);
    ASSERT_EQ(effect->SetTexture("colorMapTexture", colorMap), D3D_OK);
    ASSERT_EQ(effect->SetTexture("normalMapTexture", normalMap), D3D_OK);
    clear(0xFF000000);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    draw(effect, "LitNormalMapped", makeDeclaration(elements), makeVertexBuffer(floor),
         sizeof(FloorVertex), 2);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    // Read before Present, because the discard swap effect leaves the back buffer undefined
    // afterwards.
    readBack();
    const std::string png = savePng("gl_lit_normal_mapped_floor");
    std::cout << "saved " << png << "\n";
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // Brightest under the light, dark at the far corners, black sky above the horizon.
    auto luminance = [this](int x, int y) {
        const Rgba p = pixel(x, y);
        return (p.r + p.g + p.b) / 3;
    };
    auto regionMean = [&](int x0, int y0) {
        int sum = 0;
        for (int y = y0; y < y0 + 20; ++y) {
            for (int x = x0; x < x0 + 20; ++x) {
                sum += luminance(x, y);
            }
        }
        return sum / 400;
    };
    const int underLight = regionMean(310, 300), farCorner = regionMean(250, 150),
              sky = regionMean(300, 5);
    // The added 10 demands some light even when the other region is black.
    EXPECT_GT(underLight, 2 * farCorner + 10) << underLight << " vs " << farCorner;
    // The floor ends at z = 4, which is view y 2.4 at depth 8.2 and lands near row 118. Rows 5 to
    // 24 are above that and show the clear colour.
    EXPECT_EQ(sky, 0);
    int distinct = 0;
    for (int x = 200; x < 440; x += 4) {
        // Compares 60 pairs of pixels, two apart, along row 320. Plain lighting changes slowly
        // over two pixels, so more than 5 jumps above 3 need detail from the maps.
        distinct += std::abs(luminance(x, 320) - luminance(x + 2, 320)) > 3;
    }
    EXPECT_GT(distinct, 5) << "the normal map and colour map give the floor texture";
}

} // namespace
