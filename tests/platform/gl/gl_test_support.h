/*
 * Puts a Direct3D 9 style device on top of real OpenGL for a googletest fixture and lets tests
 * check the pixels they draw. Set-up makes only the hidden window and the Direct3D object; a test
 * or derived fixture then calls createDevice, which must come before loading, drawing or reading
 * back. Objects passed to keep are released at tear-down ahead of the device, whose final
 * reference count is then checked. Drawing goes from clear through draw to readBack, which fills
 * the pixel buffer and size that pixel and savePng read.
 */
#pragma once
// A real OpenGL device on a hidden SDL window, for tests under an X display,
// with helpers to write small effect files, draw and read pixels back.
#include "platform/d3dx9.h"
#include "platform/gl/gl_device.h"
#include "platform/sdl/window_record.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The channels are int so that the stream operator prints them as numbers; a uint8_t would come
// out as a character.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline D3DPRESENT_PARAMETERS windowedParameters(UINT width, UINT height,
                                                D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE) {
    D3DPRESENT_PARAMETERS p;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.MultiSampleType = samples;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

// An effect file written by the test into the scratch folder; returns its
// path. The running test's name is part of it, so the cases of one run
// (shuffled or repeated) each read their own.
inline std::string writeEffectFile(const std::string& name, const std::string& text) {
    // current_test_info() is null outside a running test, so this may be called from a test body
    // or a fixture's SetUp, but not from a static initialiser.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path =
        (programScratchFolder() / ("gl_test_" + test + "_" + name + ".fx")).string();
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a caller opens the path. A second call with the same name in one test replaces the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Draws with one solid colour through `transform`; three techniques differ in
// their pass states.
inline const char* const solidEffect = R"(uniform mat4 transform;
uniform vec4 color;
in vec3 position : POSITION;
out vec4 fragColor;
void vs() { gl_Position = transform * vec4(position, 1.0); }
void fs() { fragColor = color; }
technique Solid { pass P { vertex = vs; fragment = fs; } }
technique NoCull { pass P { vertex = vs; fragment = fs; cull = none; } }
technique NoDepth { pass P { vertex = vs; fragment = fs; depthTest = false; } }
)";

// Samples one texture over a full-screen quad, without filtering.
inline const char* const texturedEffect = R"(uniform sampler2D image;
sampler image { filter = point; address = clamp; }
in vec3 position : POSITION;
in vec2 texCoord : TEXCOORD0;
varying vec2 uv;
out vec4 fragColor;
void vs() { gl_Position = vec4(position, 1.0); uv = texCoord; }
void fs() { fragColor = texture(image, uv); }
technique Textured { pass P { vertex = vs; fragment = fs; } }
)";

struct TexturedVertex {
    float x, y, z, u, v;
};

// Two clockwise triangles covering the screen, v = 0 at the top.
inline const std::array<TexturedVertex, 6> fullScreenQuad = {{
    {-1, 1, 0.5f, 0, 0},
    {1, 1, 0.5f, 1, 0},
    {-1, -1, 0.5f, 0, 1},
    {-1, -1, 0.5f, 0, 1},
    {1, 1, 0.5f, 1, 0},
    {1, -1, 0.5f, 1, 1},
}};

inline const D3DVERTEXELEMENT9 positionElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    D3DDECL_END(),
};
// The texture coordinate starts after three 4-byte floats, at 12, and ends at 20, which is
// sizeof(TexturedVertex). The struct and this table must change together.
inline const D3DVERTEXELEMENT9 texturedElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

class GlDeviceTest : public ::testing::Test {
  protected:
    // A failed ASSERT here skips the test body but TearDown still runs, so the window, device and
    // Direct3D pointers start as null and are checked there.
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr)
            << "these tests need an X display (run under Xvfb)";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ =
            SDL_CreateWindow("gl test", 0, 0, 160, 120, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        record_.sdlWindow = window_;
        direct3D_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3D_, nullptr);
    }

    void TearDown() override {
        // One Release per entry gives back one reference, so an object must be kept once for each
        // reference the test owns.
        for (IUnknown* object : objects_) {
            object->Release();
        }
        if (device_) {
            // Release returns the number of references left. Zero needs the kept objects to be
            // gone first, and a resource the test forgot to release shows up as a non-zero count.
            EXPECT_EQ(device_->Release(), 0u) << "an object still holds the device";
        }
        if (direct3D_) {
            direct3D_->Release();
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    HWND window() { return &record_; }

    // Creates the device; the parameters are kept for Reset.
    void createDevice(const D3DPRESENT_PARAMETERS& parameters,
                      DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE) {
        // A member copy, so that a test can hand the same parameters to Reset later, with the
        // window filled in.
        parameters_ = parameters;
        parameters_.hDeviceWindow = window();
        ASSERT_EQ(direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window(), behavior,
                                          &parameters_, &device_),
                  D3D_OK);
        // Borrowed from the device: it is not released at tear-down and is not to be used after
        // the device is gone.
        gl_ = glDeviceOf(device_);
        ASSERT_NE(gl_, nullptr);
    }

    // Releases at tear-down, before the device.
    template <typename T> T* keep(T* object) {
        // Null passes straight through, so the result of a failed creation can be wrapped in keep
        // and tested by the caller.
        if (object) {
            objects_.push_back(object);
        }
        return object;
    }

    ID3DXEffect* loadEffect(const std::string& name, const std::string& text) {
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        const std::string path = writeEffectFile(name, text);
        const HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0,
                                                     nullptr, &effect, &errors);
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void. The test goes
        // on after a failure, so callers check the returned effect for null.
        EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer())
                                         : "");
        if (errors) {
            errors->Release();
        }
        return keep(effect);
    }

    template <typename Vertex, std::size_t N>
    IDirect3DVertexBuffer9* makeVertexBuffer(const std::array<Vertex, N>& vertices) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(
            device_->CreateVertexBuffer(sizeof(vertices), 0, 0, D3DPOOL_MANAGED, &buffer, nullptr),
            D3D_OK);
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices.data(), sizeof(vertices));
        EXPECT_EQ(buffer->Unlock(), D3D_OK);
        return keep(buffer);
    }

    IDirect3DVertexDeclaration9* makeDeclaration(const D3DVERTEXELEMENT9* elements) {
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        return keep(declaration);
    }

    // One technique, all its passes, one draw per pass.
    void draw(ID3DXEffect* effect, const char* technique, IDirect3DVertexDeclaration9* declaration,
              IDirect3DVertexBuffer9* buffer, UINT stride, UINT triangles,
              D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST) {
        ASSERT_EQ(effect->SetTechnique(technique), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
        ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, stride), D3D_OK);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
        for (UINT i = 0; i < passes; ++i) {
            ASSERT_EQ(effect->BeginPass(i), D3D_OK);
            // EXPECT lets the loop go on after a failed draw, so the pass and the effect are still
            // ended.
            EXPECT_EQ(device_->DrawPrimitive(type, 0, triangles), D3D_OK);
            EXPECT_EQ(effect->EndPass(), D3D_OK);
        }
        EXPECT_EQ(effect->End(), D3D_OK);
    }

    void clear(D3DCOLOR color = 0) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0),
                  D3D_OK);
    }

    void readBack() { ASSERT_TRUE(readBackBuffer(*gl_, &pixels_, &width_, &height_)); }

    // A pixel of the last read-back, x from the left, y from the top.
    Rgba pixel(int x, int y) const {
        // Rows follow each other with four bytes per pixel: at width 160, pixel (40, 20) starts at
        // (20 * 160 + 40) * 4 = 12960. Both coordinates must lie inside the read-back.
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }

    // Writes the last read-back as a PNG (through a PPM and ImageMagick).
    std::string savePng(const std::string& name) const {
        const std::string base = std::string(VANTOREL_BINARY_ROOT) + "/" + name;
        {
            // The inner block closes the stream, so the PPM is complete before the command below
            // reads it.
            std::ofstream ppm(base + ".ppm", std::ios::binary);
            ppm << "P6\n" << width_ << " " << height_ << "\n255\n";
            for (std::size_t i = 0; i < pixels_.size(); i += 4) {
                // Three of the four bytes are written, as a P6 PPM has no alpha.
                ppm.write(reinterpret_cast<const char*>(&pixels_[i]), 3);
            }
        }
        const std::string command = "convert '" + base + ".ppm' '" + base + ".png'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::remove((base + ".ppm").c_str());
        return base + ".png";
    }

    SDL_Window* window_ = nullptr;
    WindowRecord record_;
    IDirect3D9* direct3D_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    GlDevice* gl_ = nullptr;
    D3DPRESENT_PARAMETERS parameters_;
    std::vector<IUnknown*> objects_;
    std::vector<std::uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

// The limit is inclusive and holds for each channel on its own, alpha included: with 2, 255
// matches 253 but not 252.
inline bool near(Rgba p, Rgba q, int tolerance = 2) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance && std::abs(p.a - q.a) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, Rgba p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}
