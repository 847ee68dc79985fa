// The OpenGL device under Xvfb: the Direct3D object's answers, clearing,
// depth, culling, matrices, multisampling, texture orientation, anisotropy,
// Reset, device loss and failed calls, all checked on the read-back image.
#include "gl_test_support.h"

#include <cmath>

namespace {

// The tests drive the device through its Direct3D 9 interfaces and judge it by result codes and by
// pixels: clear, draw with an effect, readBack, then compare single pixels. One fixture adds a
// one-colour effect for bare positions, another a textured full-screen quad; tests on the base
// fixture create their own device. Expected positions come from matrices computed here,
// independently of the device. Simulated losses must be followed by a successful Reset before the
// device reports D3D_OK again. This struct is also the vertex layout, three packed floats with a
// stride of 12 bytes.
struct Vec3 {
    float x, y, z;
};

using Triangle = std::array<Vec3, 3>;

Matrix4 identity() {
    return Matrix4{};
}

// Row-vector, left-handed view and projection, built here by hand.
Matrix4 lookAtLH(Vec3 eye, Vec3 at, Vec3 up) {
    auto sub = [](Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto dot = [](Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto unit = [&](Vec3 a) {
        const float l = std::sqrt(dot(a, a));
        return Vec3{a.x / l, a.y / l, a.z / l};
    };
    // z points from the eye to the target, as a left-handed view needs. y needs no normalising
    // because z and x are already unit length and perpendicular. An up vector parallel to the view
    // direction would make the cross product zero and the division by its length invalid.
    const Vec3 z = unit(sub(at, eye)), x = unit(cross(up, z)), y = cross(z, x);
    // The axes stand in columns and the translation in the last row, to suit row vectors. With the
    // eye at (0.5, 1, -4) looking at the origin, the origin gets view depth sqrt(17.25), about
    // 4.15.
    return {x.x, y.x, z.x, 0, x.y,          y.y,          z.y,          0,
            x.z, y.z, z.z, 0, -dot(x, eye), -dot(y, eye), -dot(z, eye), 1};
}

// View depth zn maps to 0 and zf to 1 after the division by w, and the 1 in the third row copies
// view depth into w. For a field of view of 1.5707964 and an aspect of 4/3, ys is 1 and xs is
// 0.75.
Matrix4 perspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    const float ys = 1.0f / std::tan(fovY / 2), xs = ys / aspect;
    return {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
}

// With row vectors the product applies a first and b second, so the view goes on the left and the
// projection on the right. The pointer walk needs the sixteen floats to lie row by row from m11
// on.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    const float* p = &a.m11;
    const float* q = &b.m11;
    Matrix4 r;
    float* o = &r.m11;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The cell is cleared before the sum, since += would otherwise add to whatever the new
            // matrix holds.
            o[i * 4 + j] = 0;
            for (int k = 0; k < 4; ++k) {
                o[i * 4 + j] += p[i * 4 + k] * q[k * 4 + j];
            }
        }
    }
    return r;
}

// The point is taken as a row vector with w = 1. The result is not divided by w; the caller does
// that.
std::array<float, 4> transform(Vec3 v, const Matrix4& m) {
    const float* e = &m.m11;
    std::array<float, 4> r{};
    const float in[4] = {v.x, v.y, v.z, 1};
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) {
            r[j] += in[k] * e[k * 4 + j];
        }
    }
    return r;
}

// Clockwise on screen (y up in clip space).
Triangle clockwise(float z) {
    return {{{-0.5f, -0.5f, z}, {0.0f, 0.5f, z}, {0.5f, -0.5f, z}}};
}
// The same corners as clockwise() with the last two swapped, so both cover the same pixels and
// only the winding differs.
Triangle counterClockwise(float z) {
    return {{{-0.5f, -0.5f, z}, {0.5f, -0.5f, z}, {0.0f, 0.5f, z}}};
}

class GlDeviceDrawTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        createDevice(windowedParameters(160, 120));
        // loadEffect and makeDeclaration come after the device is made, so a failed creation must
        // stop here.
        if (HasFatalFailure()) {
            return;
        }
        effect_ = loadEffect("solid", solidEffect);
        declaration_ = makeDeclaration(positionElements);
        ASSERT_NE(effect_, nullptr);
    }

    // The colour comes packed as ARGB but the effect takes floats in RGBA order, so 0xFFFF0000
    // becomes (1, 0, 0, 1). Each call makes a new vertex buffer, and the depth and culling
    // behaviour comes from the chosen technique.
    void drawTriangle(const Triangle& t, const char* technique, D3DCOLOR argb,
                      const Matrix4& m = identity()) {
        IDirect3DVertexBuffer9* buffer = makeVertexBuffer(t);
        const float color[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                                (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f};
        ASSERT_EQ(effect_->SetValue("color", color, 16), D3D_OK);
        ASSERT_EQ(effect_->SetMatrix("transform", &m), D3D_OK);
        draw(effect_, technique, declaration_, buffer, sizeof(Vec3), 1);
    }

    // The middle of the 160 by 120 back buffer. It lies inside both test triangles, whose corners
    // surround the clip-space origin.
    Rgba centre() const { return pixel(80, 60); }

    ID3DXEffect* effect_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
};

// Black has alpha 0, as a clear to colour 0 leaves it, while the drawn colours carry full alpha.
const Rgba blackPixel{0, 0, 0, 0}, redPixel{255, 0, 0, 255}, greenPixel{0, 255, 0, 255};

TEST_F(GlDeviceTest, ReportsTheDesktopModeAndSupportedSampleCounts) {
    D3DDISPLAYMODE mode;
    ASSERT_EQ(direct3D_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    EXPECT_EQ(mode.Width, static_cast<UINT>(desktop.w));
    EXPECT_EQ(mode.Height, static_cast<UINT>(desktop.h));
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    // Only the default adapter is accepted; index 1 must fail.
    EXPECT_LT(direct3D_->GetAdapterDisplayMode(1, &mode), 0);

    // The out values start at 99 so that a call which returns without writing them is noticed.
    DWORD quality = 99;
    EXPECT_EQ(direct3D_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                    D3DMULTISAMPLE_NONE, &quality),
              D3D_OK);
    EXPECT_EQ(quality, 1u);
    int supported = 0;
    for (int samples = 2; samples <= 16; ++samples) {
        // The cast works because the enumeration's values from 2 to 16 equal their sample counts.
        const auto type = static_cast<D3DMULTISAMPLE_TYPE>(samples);
        DWORD colorLevels = 99, depthLevels = 99;
        const HRESULT color = direct3D_->CheckDeviceMultiSampleType(
            0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, type, &colorLevels);
        const HRESULT depth = direct3D_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D24S8,
                                                                    TRUE, type, &depthLevels);
        // A refused sample count must still write 0 quality levels, and an accepted one exactly 1.
        EXPECT_EQ(colorLevels, SUCCEEDED(color) ? 1u : 0u) << samples;
        EXPECT_EQ(depthLevels, SUCCEEDED(depth) ? 1u : 0u) << samples;
        // A sample count is of use only if both the colour and the depth format support it, since
        // the two buffers are drawn to together.
        if (SUCCEEDED(color) && SUCCEEDED(depth)) {
            ++supported;
        }
    }
    EXPECT_GE(supported, 1) << "llvmpipe offers 4 samples";
    // A luminance format cannot be the back buffer, and the reference device type is refused even
    // without multisampling.
    EXPECT_LT(direct3D_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_L8, TRUE,
                                                    D3DMULTISAMPLE_4_SAMPLES, &quality),
              0);
    EXPECT_LT(direct3D_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, TRUE,
                                                    D3DMULTISAMPLE_NONE, &quality),
              0);
}

TEST_F(GlDeviceTest, CreatesWithEitherVertexProcessingAndSizesTheBackBufferFromTheWindow) {
    for (DWORD behavior : {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
                           D3DCREATE_SOFTWARE_VERTEXPROCESSING}) {
        // A size of zero asks the device to take the size from the window and to write it back
        // into the parameters, which is checked below.
        createDevice(windowedParameters(0, 0), behavior);
        int width = 0, height = 0, samples = 0;
        backBufferSize(*gl_, &width, &height, &samples);
        int drawableWidth = 0, drawableHeight = 0;
        // The drawable size is in pixels and can differ from the window size on high-density
        // displays, so it is the right one to compare with.
        SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
        EXPECT_EQ(width, drawableWidth);
        EXPECT_EQ(height, drawableHeight);
        EXPECT_EQ(samples, 1);
        EXPECT_EQ(parameters_.BackBufferWidth, static_cast<UINT>(drawableWidth));
        // A count of zero shows that nothing still holds the device. The pointer is then cleared,
        // so the next round starts without a device.
        EXPECT_EQ(device_->Release(), 0u);
        device_ = nullptr;
    }
    D3DPRESENT_PARAMETERS p = windowedParameters(64, 64);
    IDirect3DDevice9* device = nullptr;
    EXPECT_LT(direct3D_->CreateDevice(0, D3DDEVTYPE_HAL, window(), 0, &p, &device), 0)
        << "no vertex processing named";
    // A colour format is not valid for the depth buffer. The vertex processing flag is valid this
    // time, so the format is the only thing left to refuse.
    p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
    EXPECT_LT(direct3D_->CreateDevice(0, D3DDEVTYPE_HAL, window(),
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device),
              0);
    EXPECT_EQ(device, nullptr);
}

TEST_F(GlDeviceDrawTest, ClearsColourAndDepth) {
    // The values differ by channel and include partial and zero alpha, so swapped channels or a
    // lost alpha would show. For instance 0xFF336699 must read back as 51, 102, 153 with alpha
    // 255.
    const D3DCOLOR colors[] = {0xFF000000, 0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF336699};
    for (D3DCOLOR c : colors) {
        clear(c);
        readBack();
        const Rgba expected{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                            static_cast<int>(c & 0xFF), static_cast<int>(c >> 24)};
        EXPECT_TRUE(near(pixel(0, 0), expected, 1)) << std::hex << c << " got " << pixel(0, 0);
        EXPECT_TRUE(near(pixel(159, 119), expected, 1)) << std::hex << c;
    }
    // Depth cleared to 0.5: a triangle at 0.6 fails the test, one at 0.4 passes.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    drawTriangle(clockwise(0.6f), "Solid", 0xFFFF0000);
    readBack();
    EXPECT_TRUE(near(centre(), blackPixel)) << centre();
    drawTriangle(clockwise(0.4f), "Solid", 0xFF00FF00);
    readBack();
    EXPECT_TRUE(near(centre(), greenPixel)) << centre();
    // A rectangle clears only its part; y counts from the top.
    clear(0);
    // The rectangle covers rows 0 to 9. OpenGL counts rows from the bottom, so without a flip rows
    // 110 to 119 would be cleared instead and the check at y = 5 would fail.
    const D3DRECT top{0, 0, 160, 10};
    ASSERT_EQ(device_->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    readBack();
    EXPECT_TRUE(near(pixel(5, 5), redPixel)) << pixel(5, 5);
    EXPECT_TRUE(near(pixel(5, 15), blackPixel)) << pixel(5, 15);
    // A count of one with no rectangle list is contradictory and must be refused.
    EXPECT_LT(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), 0);
}

TEST_F(GlDeviceDrawTest, KeepsTheNearerSurfaceWithDepthInZeroToOne) {
    struct Case {
        const char* technique;
        float first, second; // depths, drawn red then green
        Rgba expected;
    };
    const Case cases[] = {
        {"Solid", 0.2f, 0.8f, redPixel},     // the later, farther triangle is hidden
        {"Solid", 0.8f, 0.2f, greenPixel},   // the later, nearer one covers
        {"NoDepth", 0.2f, 0.8f, greenPixel}, // without the test the last one wins
    };
    for (const Case& c : cases) {
        clear();
        drawTriangle(clockwise(c.first), c.technique, 0xFFFF0000);
        drawTriangle(clockwise(c.second), c.technique, 0xFF00FF00);
        readBack();
        EXPECT_TRUE(near(centre(), c.expected))
            << c.technique << " " << c.first << " " << c.second << ": " << centre();
    }
    // Clip depth runs from 0 to 1: just below 0 is clipped, just above is drawn.
    struct Clip {
        float z;
        Rgba expected;
    };
    // OpenGL's own clip range starts at -w, where -0.05 would be visible, so the first case shows
    // whether depth is converted to the Direct3D range. The technique without a depth test is used
    // so that only clipping can hide the triangle.
    for (const Clip& c : {Clip{-0.05f, blackPixel}, Clip{0.05f, redPixel}, Clip{0.95f, redPixel},
                          Clip{1.05f, blackPixel}}) {
        clear();
        drawTriangle(clockwise(c.z), "NoDepth", 0xFFFF0000);
        readBack();
        EXPECT_TRUE(near(centre(), c.expected)) << "z " << c.z << ": " << centre();
    }
}

TEST_F(GlDeviceDrawTest, CullsCounterClockwiseTrianglesByDefault) {
    struct Case {
        Triangle triangle;
        const char* technique;
        Rgba expected;
    };
    // The third case draws the hidden triangle of the second without culling, which proves that
    // its winding alone made it vanish.
    const Case cases[] = {
        {clockwise(0.5f), "Solid", redPixel},
        {counterClockwise(0.5f), "Solid", blackPixel},
        {counterClockwise(0.5f), "NoCull", redPixel},
    };
    for (const Case& c : cases) {
        clear();
        drawTriangle(c.triangle, c.technique, 0xFFFF0000);
        readBack();
        EXPECT_TRUE(near(centre(), c.expected)) << c.technique << ": " << centre();
    }
}

TEST_F(GlDeviceDrawTest, PlacesAPointWhereTheRowVectorMatricesPredict) {
    const Matrix4 view = lookAtLH({0.5f, 1.0f, -4.0f}, {0, 0, 0}, {0, 1, 0});
    const Matrix4 projection = perspectiveFovLH(1.5707964f, 160.0f / 120.0f, 0.1f, 100.0f);
    const Matrix4 viewProjection = multiply(view, projection);
    const Vec3 points[] = {
        {0, 0, 0}, {1.3f, 0.7f, 0.4f}, {-1.1f, -0.6f, 2.0f}, {0.2f, 1.9f, -1.0f}};
    for (const Vec3& p : points) {
        const std::array<float, 4> clip = transform(p, viewProjection);
        // Dividing by w gives -1 to 1 on each axis, which is then scaled to pixels. y is turned
        // over because clip space points up and pixel rows count down.
        const float x = (clip[0] / clip[3] + 1) * 0.5f * 160,
                    y = (1 - clip[1] / clip[3]) * 0.5f * 120;
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        // A point off the screen would light nothing, and the outermost pixels are left out so
        // that a neighbour can still be lit.
        ASSERT_TRUE(px > 0 && px < 159 && py > 0 && py < 119) << "point off screen";
        clear();
        IDirect3DVertexBuffer9* buffer = makeVertexBuffer(std::array<Vec3, 1>{p});
        const float white[4] = {1, 1, 1, 1};
        effect_->SetValue("color", white, 16);
        effect_->SetMatrix("transform", &viewProjection);
        draw(effect_, "Solid", declaration_, buffer, sizeof(Vec3), 1, D3DPT_POINTLIST);
        readBack();
        // The position starts at -1, so an image with no lit pixel also fails the distance check,
        // as px and py are at least 1.
        int lit = 0, litX = -1, litY = -1;
        for (int yy = 0; yy < 120; ++yy) {
            for (int xx = 0; xx < 160; ++xx) {
                if (pixel(xx, yy).r > 128) {
                    ++lit;
                    litX = xx;
                    litY = yy;
                }
            }
        }
        // The origin is what the eye looks at, so it projects to exactly (80, 60), a corner shared
        // by four pixels. This is the case where rounding can choose a neighbour.
        EXPECT_EQ(lit, 1);
        // A prediction on a pixel edge may light the neighbour it touches.
        EXPECT_LE(std::abs(litX - px) + std::abs(litY - py), 1)
            << "lit " << litX << "," << litY << " predicted " << x << "," << y;
    }
}

TEST_F(GlDeviceTest, ResolvesMultisampledEdges) {
    DWORD levels = 0;
    if (FAILED(direct3D_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                     D3DMULTISAMPLE_4_SAMPLES, &levels))) {
        GTEST_SKIP() << "no 4-sample support";
    }
    // The sample count is fixed when the device is created, so each round builds its own device,
    // effect, declaration and buffer.
    for (const D3DMULTISAMPLE_TYPE type : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES}) {
        createDevice(windowedParameters(160, 120, type));
        int samples = 0;
        backBufferSize(*gl_, nullptr, nullptr, &samples);
        EXPECT_EQ(samples, type == D3DMULTISAMPLE_NONE ? 1 : 4);
        ID3DXEffect* effect = loadEffect("solid", solidEffect);
        IDirect3DVertexDeclaration9* declaration = makeDeclaration(positionElements);
        // A long, slanted edge.
        IDirect3DVertexBuffer9* buffer = makeVertexBuffer(
            std::array<Vec3, 3>{{{-1, -1, 0.5f}, {-0.9f, 1, 0.5f}, {1, -1, 0.5f}}});
        const float white[4] = {1, 1, 1, 1};
        const Matrix4 m = identity();
        effect->SetValue("color", white, 16);
        effect->SetMatrix("transform", &m);
        clear();
        draw(effect, "Solid", declaration, buffer, sizeof(Vec3), 1);
        readBack();
        // Without multisampling a pixel is either covered or not, so only black and white occur.
        // With four samples an edge pixel can average to about 64, 128 or 191, all inside the
        // counted range. The long edges cross 120 rows, so 60 is a low bar.
        int partial = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                if (pixel(x, y).r > 20 && pixel(x, y).r < 235) {
                    ++partial;
                }
            }
        }
        if (type == D3DMULTISAMPLE_NONE) {
            EXPECT_EQ(partial, 0);
        } else {
            EXPECT_GT(partial, 60) << "edge pixels blend when resolved";
        }
        // These objects belong to the device, so they are released first and the device's own
        // count can reach zero. Clearing the list keeps the second round from releasing them
        // again.
        for (IUnknown* o : objects_) {
            o->Release();
        }
        objects_.clear();
        EXPECT_EQ(device_->Release(), 0u);
        device_ = nullptr;
    }
}

// A 2 x 2 texture filled through LockRect: row 0 (red, green) must show at the
// top (v = 0), and X8R8G8B8's unused byte must read as opaque.
IDirect3DTexture9* makeQuadrantTexture(IDirect3DDevice9* device) {
    IDirect3DTexture9* texture = nullptr;
    // Zero levels asks for the full mipmap chain, which for 2 x 2 is that level and a 1 x 1 one,
    // hence the count of 2 below.
    EXPECT_EQ(D3DXCreateTexture(device, 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    if (!texture) {
        return nullptr;
    }
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_GE(locked.Pitch, 8);
    // The top byte is left zero on purpose: the drawn image must still show alpha 255.
    const DWORD rows[2][2] = {{0x00FF0000, 0x0000FF00}, {0x000000FF, 0x00FFFFFF}};
    for (int y = 0; y < 2; ++y) {
        // Rows are copied one at a time because the pitch may be larger than the 8 bytes that two
        // pixels need.
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, rows[y], 8);
    }
    EXPECT_LT(surface->LockRect(&locked, nullptr, 0), 0) << "already locked";
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_LT(surface->UnlockRect(), 0);
    // GetSurfaceLevel handed out a reference of its own, which has to be given back apart from the
    // texture's.
    surface->Release();
    IDirect3DSurface9* none = nullptr;
    // The levels are numbered 0 and 1, so 2 is the first index past the end.
    EXPECT_LT(texture->GetSurfaceLevel(2, &none), 0);
    return texture;
}

// The effect, quad and texture are made once here and never rebuilt by the tests. When
// drawAndCheck passes after a Reset or a loss, it is because the device brought the same objects
// back, including the texture set on the effect.
class GlTexturedTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        createDevice(windowedParameters(160, 120));
        if (HasFatalFailure()) {
            return;
        }
        effect_ = loadEffect("textured", texturedEffect);
        declaration_ = makeDeclaration(texturedElements);
        quad_ = makeVertexBuffer(fullScreenQuad);
        texture_ = keep(makeQuadrantTexture(device_));
        ASSERT_TRUE(effect_ && texture_);
        ASSERT_EQ(effect_->SetTexture("image", texture_), D3D_OK);
    }

    void drawAndCheck() {
        clear();
        draw(effect_, "Textured", declaration_, quad_, sizeof(TexturedVertex), 2);
        readBack();
        expectQuadrants();
    }

    // One pixel is read at the middle of each quarter, at x 40 and 120 and y 30 and 90 for a 160
    // by 120 image. These spots lie near the texel centres, so filtering does not mix the colours
    // noticeably. Working from width_ and height_ keeps the check valid after a change of size.
    void expectQuadrants() {
        const Rgba expected[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                                     {{0, 0, 255, 255}, {255, 255, 255, 255}}};
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                const Rgba got =
                    pixel(width_ / 4 + qx * width_ / 2, height_ / 4 + qy * height_ / 2);
                EXPECT_TRUE(near(got, expected[qy][qx]))
                    << "quadrant " << qx << "," << qy << ": " << got;
            }
        }
    }

    ID3DXEffect* effect_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    IDirect3DVertexBuffer9* quad_ = nullptr;
    IDirect3DTexture9* texture_ = nullptr;
};

TEST_F(GlTexturedTest, ShowsTextureRowZeroAtTheTop) {
    drawAndCheck();
}

TEST_F(GlTexturedTest, ResetToANewSizeKeepsManagedTexturesAndBuffers) {
    D3DPRESENT_PARAMETERS p = windowedParameters(96, 64);
    // The effect is told before the Reset so that it can let go of what a reset destroys, and
    // again afterwards so that it can take it up again.
    ASSERT_EQ(effect_->OnLostDevice(), D3D_OK);
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    ASSERT_EQ(effect_->OnResetDevice(), D3D_OK);
    int width = 0, height = 0;
    backBufferSize(*gl_, &width, &height, nullptr);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 64);
    drawAndCheck();
    // This makes sure the quadrants were read from an image of the new size and not from positions
    // in the old one.
    EXPECT_EQ(width_, 96);
}

TEST_F(GlTexturedTest, AfterAContextLossResetRebuildsEveryManagedObject) {
    // Unlike a device loss, which first reports D3DERR_DEVICELOST, a lost context can be reset at
    // once.
    simulateContextLoss(*gl_);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS p = parameters_;
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    drawAndCheck();
}

// A lost device shows nothing, so it queues nothing either: clears and draws
// succeed and leave the back buffer as it was until the reset.
TEST_F(GlTexturedTest, WhileLostClearsAndDrawsSucceedAndLeaveTheBackBufferAlone) {
    // The quadrants are drawn first to give the back buffer a known content that the green clears
    // below would visibly destroy.
    drawAndCheck();
    simulateDeviceLoss(*gl_, true);
    ASSERT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0),
            D3D_OK);
        draw(effect_, "Textured", declaration_, quad_, sizeof(TexturedVertex), 2);
    }
    simulateDeviceLoss(*gl_, false);
    ASSERT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Having left the lost state is not enough: until the Reset, a clear still reports success and
    // changes nothing.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    readBack();
    expectQuadrants();

    D3DPRESENT_PARAMETERS p = parameters_;
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    // The same clear that had no effect before must now reach the back buffer.
    clear(0xFF00FF00);
    readBack();
    EXPECT_TRUE(near(pixel(10, 10), {0, 255, 0, 255})) << pixel(10, 10);
}

// The answers follow a fixed path: lost while the loss lasts, then not reset until a Reset
// succeeds, then fine. Present reports the loss too.
TEST_F(GlDeviceTest, ReportsLossUntilResetSucceeds) {
    createDevice(windowedParameters(64, 64));
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    simulateDeviceLoss(*gl_, true);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = parameters_;
    EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST) << "cannot reset while still lost";
    simulateDeviceLoss(*gl_, false);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Asking a second time shows that the question itself does not end the state.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // A luminance format cannot hold depth. The failed Reset must leave the device waiting, so
    // that a later one with good parameters can still succeed.
    p.AutoDepthStencilFormat = D3DFMT_L8;
    EXPECT_LT(device_->Reset(&p), 0) << "bad parameters";
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    p = parameters_;
    EXPECT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GlDeviceTest, ReportsAnisotropyAndSetsItOnTheSamplers) {
    createDevice(windowedParameters(64, 64));
    D3DCAPS9 caps;
    ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
    const GlFeatures& f = features(*gl_);
    ASSERT_TRUE(f.anisotropy) << "llvmpipe offers anisotropic filtering";
    EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY, 0u);
    EXPECT_EQ(caps.MaxAnisotropy, static_cast<DWORD>(f.maxAnisotropy));
    EXPECT_GE(caps.MaxAnisotropy, 2u);
    // The three samplers cover the three cases: an explicit limit, a limit given for a filter that
    // is not anisotropic, and an anisotropic filter with no limit.
    ID3DXEffect* effect = loadEffect("anisotropy", R"(uniform sampler2D a;
uniform sampler2D b;
uniform sampler2D c;
sampler a { filter = anisotropic; maxAnisotropy = 2; }
sampler b { filter = trilinear; maxAnisotropy = 8; }
sampler c { filter = anisotropic; }
in vec3 p : POSITION;
out vec4 color;
void vs() { gl_Position = vec4(p, 1.0); }
void fs() { color = texture(a, vec2(0.5)) + texture(b, vec2(0.5)) + texture(c, vec2(0.5)); }
technique T { pass P { vertex = vs; fragment = fs; } }
)");
    ASSERT_NE(effect, nullptr);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    // Sampler a gets its own 2, b stays at 1 because trilinear filtering ignores the 8, and c gets
    // 16 or the driver's maximum if that is lower. The order assumes that the samplers take units
    // 0, 1 and 2 as declared.
    const float expected[] = {2.0f, 1.0f, std::min(16.0f, f.maxAnisotropy)};
    // The bindings are read between BeginPass and EndPass, while the pass has its samplers bound.
    for (GLuint unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint sampler = 0;
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        ASSERT_NE(sampler, 0) << unit;
        GLfloat anisotropy = 0;
        glGetSamplerParameterfv(static_cast<GLuint>(sampler), GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                &anisotropy);
        EXPECT_EQ(anisotropy, expected[unit]) << unit;
        GLint minFilter = 0;
        glGetSamplerParameteriv(static_cast<GLuint>(sampler), GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    }
    // The loop changed the active texture unit with direct OpenGL calls, so the device's
    // remembered state no longer matches and has to be dropped before EndPass uses it.
    invalidateStateShadow(*gl_);
    effect->EndPass();
    effect->End();
}

TEST_F(GlDeviceDrawTest, FailedCallsLeaveObjectsUsable) {
    IDirect3DVertexBuffer9* buffer = makeVertexBuffer(clockwise(0.5f));
    void* data = nullptr;
    // The buffer holds three vertices of 12 bytes, 36 in all, so 37 is one byte too many.
    EXPECT_LT(buffer->Lock(0, 37, &data, 0), 0) << "past the end";
    EXPECT_LT(buffer->Lock(40, 0, &data, 0), 0) << "offset past the end";
    EXPECT_LT(buffer->Unlock(), 0) << "not locked";
    // A size of zero locks everything from the offset to the end, here the last 24 bytes. The
    // refused second lock must not disturb this one, as the single Unlock afterwards shows.
    ASSERT_EQ(buffer->Lock(12, 0, &data, 0), D3D_OK);
    EXPECT_LT(buffer->Lock(0, 0, &data, 0), 0) << "already locked";
    EXPECT_EQ(buffer->Unlock(), D3D_OK);

    ASSERT_EQ(device_->SetVertexDeclaration(declaration_), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, sizeof(Vec3)), D3D_OK);
    EXPECT_LT(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), 0) << "no pass begun";
    ASSERT_EQ(effect_->SetTechnique("Solid"), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    // One triangle from vertex 1 needs vertices 1 to 3, but the last is 2. Two triangles from
    // vertex 0 would need six.
    EXPECT_LT(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), 0) << "past the buffer";
    EXPECT_LT(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), 0) << "past the buffer";
    // Only stream 0 is accepted, and textureUnitCount is the first texture stage past the end.
    EXPECT_LT(device_->SetStreamSource(1, buffer, 0, 12), 0);
    EXPECT_LT(device_->SetTexture(textureUnitCount, nullptr), 0);
    effect_->EndPass();
    effect_->End();

    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    // Scenes do not nest, and the refused second BeginScene must leave the first one open for
    // EndScene.
    EXPECT_LT(device_->BeginScene(), 0);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_LT(device_->EndScene(), 0);

    const D3DVERTEXELEMENT9 noEnd[1] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}};
    const D3DVERTEXELEMENT9 otherStream[] = {
        {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* bad = nullptr;
    // The array is filled to the greatest length a declaration may have, so a search for the
    // missing end marker stays inside valid memory.
    std::vector<D3DVERTEXELEMENT9> unterminated(MAX_FVF_DECL_SIZE, noEnd[0]);
    EXPECT_LT(device_->CreateVertexDeclaration(unterminated.data(), &bad), 0);
    EXPECT_LT(device_->CreateVertexDeclaration(otherStream, &bad), 0);
    EXPECT_EQ(bad, nullptr);
    IDirect3DVertexBuffer9* none = nullptr;
    EXPECT_LT(device_->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &none, nullptr), 0);

    // Everything still draws.
    clear();
    drawTriangle(clockwise(0.5f), "Solid", 0xFFFF0000);
    readBack();
    EXPECT_TRUE(near(centre(), redPixel)) << centre();
}

} // namespace

namespace {

TEST_F(GlDeviceTest, ResetEntersAndLeavesFullScreenAtTheDesktopMode) {
    createDevice(windowedParameters(160, 120));
    SDL_ShowWindow(window_);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(direct3D_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    // Changes go into a copy, so parameters_ keeps the windowed 160 by 120 settings for the way
    // back.
    D3DPRESENT_PARAMETERS p = parameters_;
    p.Windowed = FALSE;
    p.BackBufferWidth = mode.Width;
    p.BackBufferHeight = mode.Height;
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_NE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN, 0u);
    int width = 0, height = 0;
    backBufferSize(*gl_, &width, &height, nullptr);
    EXPECT_EQ(width, static_cast<int>(mode.Width));
    EXPECT_EQ(height, static_cast<int>(mode.Height));
    // Full screen without focus is lost; windowed, focus does not matter.
    const bool focused = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // Whether the window gets the focus depends on the environment, so the expected answer is
    // taken from the SDL flag instead of being fixed.
    EXPECT_EQ(device_->TestCooperativeLevel(), focused ? D3D_OK : D3DERR_DEVICELOST);
    p = parameters_;
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    // The back buffer must return to its windowed width and not keep the desktop's.
    backBufferSize(*gl_, &width, &height, nullptr);
    EXPECT_EQ(width, 160);
}

} // namespace
