// A thousand Resets in and out of full screen give back every GL name they
// make: the back buffer is remade at each new size, and nothing of it stays.
#include "tests/e2e/harness.h"
#include "tests/platform/gl/gl_test_support.h"

#include <cstdlib>

namespace {

// The device on a screen of its own with a window manager. SDL waits for the
// window manager's answer to each change in and out of full screen; with none
// it waits out its timeout every time (about 0.13 s, two minutes for the
// thousand), with one it goes on as soon as the change is made.
class GlDeviceOnItsOwnScreen : public GlDeviceTest {
  protected:
    GlDeviceOnItsOwnScreen() {
        if (screen_.ok() && screen_.startWindowManager()) {
            setenv("DISPLAY", screen_.display().c_str(), 1); // before SetUp starts SDL's video
        }
    }
    void SetUp() override {
        ASSERT_TRUE(screen_.ok()) << "Xvfb did not start";
        GlDeviceTest::SetUp();
    }

    e2e::VirtualScreen screen_;
};

std::string describe(const GlObjectCounts& counts) {
    std::string text;
    for (std::size_t k = 0; k < glObjectKindCount; ++k) {
        text += std::string(glObjectKindName(static_cast<GlObjectKind>(k))) + " " +
                std::to_string(counts[k]) + (k + 1 < glObjectKindCount ? ", " : "");
    }
    return text;
}

long live(GlObjectKind kind) {
    return liveGlObjects()[static_cast<std::size_t>(kind)];
}

TEST_F(GlDeviceOnItsOwnScreen, AThousandFullScreenResetsGiveBackEveryGlName) {
    const GlObjectCounts empty = liveGlObjects();
    createDevice(windowedParameters(160, 120, D3DMULTISAMPLE_4_SAMPLES));
    SDL_ShowWindow(window_);
    // One object of each kind the program holds across resets.
    ID3DXEffect* effect = loadEffect("textured", texturedEffect);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device_, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    keep(texture);
    IDirect3DVertexBuffer9* quad = makeVertexBuffer(fullScreenQuad);
    IDirect3DVertexDeclaration9* declaration = makeDeclaration(texturedElements);
    ASSERT_TRUE(effect && quad && declaration);
    ASSERT_EQ(effect->SetTexture("image", texture), D3D_OK);
    clear();
    draw(effect, "Textured", declaration, quad, sizeof(TexturedVertex), 2); // programs made
    const GlObjectCounts before = liveGlObjects();
    EXPECT_EQ(live(GlObjectKind::Shader), 0) << "shaders live only while a program links";
    EXPECT_GE(live(GlObjectKind::Renderbuffer), 3) << "multisampled colour, depth, resolve";
    EXPECT_GE(live(GlObjectKind::Texture), 1);
    EXPECT_GE(live(GlObjectKind::Program), 1);

    D3DDISPLAYMODE mode;
    ASSERT_EQ(direct3D_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    D3DPRESENT_PARAMETERS windowed = parameters_;
    D3DPRESENT_PARAMETERS fullScreen = parameters_;
    fullScreen.Windowed = FALSE;
    fullScreen.BackBufferWidth = mode.Width;
    fullScreen.BackBufferHeight = mode.Height;
    for (int i = 0; i < 1000; ++i) {
        const D3DPRESENT_PARAMETERS& wanted = i % 2 == 0 ? fullScreen : windowed;
        // Now and then a second reset at the same size, as after a focus loss.
        for (int repeat = 0; repeat < (i % 100 == 0 ? 2 : 1); ++repeat) {
            D3DPRESENT_PARAMETERS p = wanted;
            ASSERT_EQ(effect->OnLostDevice(), D3D_OK);
            ASSERT_EQ(device_->Reset(&p), D3D_OK) << "reset " << i;
            ASSERT_EQ(effect->OnResetDevice(), D3D_OK);
        }
        if (i % 2 == 0) {
            int width = 0;
            backBufferSize(*gl_, &width, nullptr, nullptr);
            ASSERT_EQ(width, static_cast<int>(mode.Width)) << "reset " << i;
        }
    }
    EXPECT_EQ(describe(liveGlObjects()), describe(before));

    // The last reset left it windowed, and it still draws.
    clear(0xFF00FF00);
    readBack();
    EXPECT_EQ(width_, 160);
    EXPECT_TRUE(near(pixel(80, 60), {0, 255, 0, 255})) << pixel(80, 60);

    // Releasing everything gives back the rest.
    for (IUnknown* object : objects_) {
        object->Release();
    }
    objects_.clear();
    EXPECT_EQ(device_->Release(), 0u);
    device_ = nullptr;
    EXPECT_EQ(describe(liveGlObjects()), describe(empty));
}

} // namespace
