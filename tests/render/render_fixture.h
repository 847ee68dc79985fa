#pragma once
// The fixture of the rendering tests: fresh fakes, the program's globals back
// at their start values, and a window made the way the program makes it. At
// the end of each test the shut-down runs and nothing may be left alive, and
// the fake must have seen no misuse (draws outside a scene, passes outside
// Begin and End, unbalanced locks, a Reset before the effects were told).
#include "app/app_reset.h"
#include "app/frame_rate.h"
#include "app/full_screen.h"
#include "app/hud_status.h"
#include "app/main_window.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/window_procedure.h"
#include "camera/camera.h"
#include "camera/camera_reset.h"
#include "input/input_reset.h"
#include "input/mouse.h"
#include "platform/fake/call_log.h"
#include "platform/fake/fake_graphics.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_window.h"
#include "render/device.h"
#include "render/effect_parameters.h"
#include "render/effects.h"
#include "render/floor.h"
#include "render/floor_geometry.h"
#include "render/font.h"
#include "render/frame.h"
#include "render/model.h"
#include "render/model_draw.h"
#include "render/render_reset.h"
#include "render/scene_settings.h"
#include "render/shading.h"
#include "render/textures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rendertest {

inline constexpr const char* shipPath = "Content/Models/bigship1.x";
inline constexpr const char* floorEffectPath = "Content/Shaders/parallax_normal_mapping.fx";
inline constexpr const char* modelEffectPath = "Content/Shaders/blinn_phong.fx";

inline D3DMATERIAL9 material(float red, float power) {
    D3DMATERIAL9 m;
    m.Diffuse = {red, 0.5f, 0.25f, 1.0f};
    m.Ambient = {red * 0.5f, 0.1f, 0.1f, 1.0f};
    m.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Emissive = {0.0f, 0.0f, red, 1.0f};
    m.Power = power;
    return m;
}

// Position, normal, texture coordinate (32 bytes) for each of the given
// positions, the normal (0, 0, 1) and the texture coordinate (i, 0).
inline fake::MeshScript meshOf(const std::vector<Vector3>& positions) {
    fake::MeshScript mesh;
    mesh.fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    mesh.declaration = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0}};
    mesh.vertexCount = static_cast<DWORD>(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Vector3& p = positions[i];
        mesh.vertexData.insert(mesh.vertexData.end(),
                               {p.x, p.y, p.z, 0.0f, 0.0f, 1.0f, static_cast<float>(i), 0.0f});
    }
    return mesh;
}

// A small ship: four corners off the origin, two materials, the second with a
// texture next to the model.
inline fake::MeshScript smallShip() {
    fake::MeshScript mesh = meshOf({{2, 1, 1}, {4, 1, 1}, {3, 3, 1}, {3, 1, 5}});
    mesh.materials = {{material(0.9f, 20.0f), std::nullopt}, {material(0.3f, 40.0f), "hull.dds"}};
    return mesh;
}

// Every folder's globals back at their start values.
inline void resetProgramState() {
    resetAppGlobals();
    resetInputGlobals();
    resetRenderGlobals();
    resetCameraGlobals();
}

// Fails unless every line occurs in the log in this order (others may lie between).
inline void expectInOrder(const std::vector<std::string>& lines) {
    int at = 0;
    for (const std::string& line : lines) {
        const int found = fake::findCall(line, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << line;
        at = found + 1;
    }
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::resetGraphics();
        fake::resetWindows();
        fake::resetSystem();
        fake::clearCalls();
        fake::clearScripts();
        resetProgramState();
        fake::graphicsState().meshes[shipPath] = smallShip();
        windowClass_.cbSize = sizeof(WNDCLASSEXA);
        windowClass_.lpfnWndProc = windowProc;
        windowClass_.lpszClassName = "D3D9WindowClass";
        RegisterClassExA(&windowClass_);
        mainWindow = createMainWindow(windowClass_);
        ASSERT_NE(mainWindow, nullptr);
        fake::clearCalls();
    }

    void TearDown() override {
        shutdownApplication();
        EXPECT_EQ(fake::liveObjects(), std::vector<std::string>{});
        EXPECT_EQ(fake::misuse(), std::vector<std::string>{});
        fake::resetWindows();
        fake::clearScripts();
    }

    // The whole start-up sequence, then a clean log.
    void startUp() {
        ASSERT_TRUE(initApplication()) << fake::windowState().lastMessageBoxText;
        fake::clearCalls();
        fake::clearEffectParameterCalls();
    }

    // The log lines that belong to one object ("device.", "font.", ...), in order.
    static std::vector<std::string> callsOf(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : fake::calls()) {
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    WNDCLASSEXA windowClass_;
};

} // namespace rendertest
