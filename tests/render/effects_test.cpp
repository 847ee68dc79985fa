// Effects, textures and the per-frame parameters: the compiler's text raised
// word for word, the load messages in load order, the white texture for both
// pitches, and the exact parameter sequences with their values.
#include "render_fixture.h"

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"

#include <cstring>
#include <stdexcept>

namespace {

using rendertest::floorEffectPath;
using rendertest::modelEffectPath;
using rendertest::RenderTest;

// An empty result means that nothing was thrown, which the tables below use for success.
// Exceptions of other types pass through and fail the test.
template <class Step> std::string failureOf(Step step) {
    try {
        step();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

class EffectsTest : public RenderTest {
  protected:
    // The device exists, but no effect or texture does, so each test makes its own. The calls of
    // device creation are cleared to keep them out of the expected lists.
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(initDirect3D(mainWindow));
        fake::clearCalls();
    }
};

TEST_F(EffectsTest, LoadsBothEffectsWithTheirFlags) {
    loadEffects();
    EXPECT_EQ(fake::nameOf(floorEffect), "parallax_normal_mapping");
    EXPECT_EQ(fake::nameOf(modelEffect), "blinn_phong");
    // The floor effect must be loaded before the model effect. The failure cases below rely on
    // this, since it decides what is already loaded when an error is raised.
    EXPECT_EQ(
        fake::callsContaining("D3DXCreateEffectFromFileA"),
        (std::vector<std::string>{"D3DXCreateEffectFromFileA(" + std::string(floorEffectPath) +
                                      ", null, null, 0x900, null, errors)",
                                  "D3DXCreateEffectFromFileA(" + std::string(modelEffectPath) +
                                      ", null, null, 0x900, null, errors)"}));
}

TEST_F(EffectsTest, LoadEffectsMessages) {
    const std::string compilerText =
        "Content/Shaders/parallax_normal_mapping.fx(12): error: 'vec5' undeclared\n"
        "Content/Shaders/parallax_normal_mapping.fx(30): error: syntax error, unexpected '}'\n";
    // Compiler text, when there is any, becomes the message unchanged, with its line breaks. A
    // missing file has no such text, and an empty text counts as none, so both give the general
    // message with the file's name.
    struct Case {
        const char* what;
        std::map<std::string, std::string> errors;
        std::set<std::string> missing;
        std::string message;
        // A failing floor effect stops before the model effect, so neither exists. A failing model
        // effect leaves the floor effect loaded for shutdownApplication to release.
        bool floorLoaded, modelLoaded;
    };
    // clang-format off
    const Case cases[] = {
        {"floor syntax error", {{floorEffectPath, compilerText}}, {}, compilerText, false, false},
        {"model syntax error", {{modelEffectPath, "blinn_phong.fx(3): error"}}, {}, "blinn_phong.fx(3): error", true, false},
        {"floor missing", {}, {floorEffectPath}, "Failed to load parallax_normal_mapping.fx.", false, false},
        {"model missing", {}, {modelEffectPath}, "Failed to load blinn_phong.fx.", true, false},
        {"empty compiler text", {{floorEffectPath, ""}}, {}, "Failed to load parallax_normal_mapping.fx.", false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        fake::graphicsState().effectErrors = c.errors;
        fake::graphicsState().missingFiles = c.missing;
        EXPECT_EQ(failureOf(loadEffects), c.message) << c.what;
        EXPECT_EQ(floorEffect != nullptr, c.floorLoaded) << c.what;
        EXPECT_EQ(modelEffect != nullptr, c.modelLoaded) << c.what;
        // The 2 are the Direct3D object and the device, and each loaded effect adds one. A model
        // failure therefore expects three, and an errors buffer that was kept would make it four.
        EXPECT_EQ(fake::liveObjects().size(), 2u + c.floorLoaded + c.modelLoaded)
            << c.what << ": the errors buffer must be released";
        // The next case needs both effect pointers null again, or a leftover from this one would
        // look like a successful load.
        shutdownApplication();
        ASSERT_TRUE(initDirect3D(mainWindow));
    }
}

// A successful compile can still return an errors buffer that holds warnings. The load must
// succeed and release the buffer without reading it.
TEST_F(EffectsTest, WarningsAreDroppedAndTheirBufferReleased) {
    fake::graphicsState().effectWarnings[floorEffectPath] = "warning: unused variable";
    ASSERT_TRUE(loadEffect(floorEffect, floorEffectPath));
    EXPECT_EQ(fake::callsContaining("errors.Release()").size(), 1u);
    EXPECT_EQ(fake::callsContaining("GetBufferPointer"), std::vector<std::string>{});
}

// The order is colour, height, normal, then the white texture. Where several files are missing,
// only the first in that order is named, because the exception stops the loading.
TEST_F(EffectsTest, LoadTexturesMessagesInLoadOrder) {
    struct Case {
        std::set<std::string> missing;
        const char* script;
        std::string message;
    };
    // clang-format off
    const Case cases[] = {
        {{"Content/Textures/floor_color_map.dds", "Content/Textures/floor_height_map.dds", "Content/Textures/floor_normal_map.dds"}, nullptr, "Failed to load floor_color_map.dds."},
        {{"Content/Textures/floor_height_map.dds", "Content/Textures/floor_normal_map.dds"}, nullptr, "Failed to load floor_height_map.dds."},
        {{"Content/Textures/floor_normal_map.dds"}, nullptr, "Failed to load floor_normal_map.dds."},
        {{}, "D3DXCreateTexture", "Failed to create null texture."},
        {{}, nullptr, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        fake::graphicsState().missingFiles = c.missing;
        if (c.script) {
            fake::scriptResult(c.script, E_FAIL);
        }
        EXPECT_EQ(failureOf(loadTextures), c.message);
        // The scripted failure must not last into the next case, whose loads have to get past this
        // call.
        fake::clearScripts();
        shutdownApplication();
        ASSERT_TRUE(initDirect3D(mainWindow));
    }
}

// Two rows of c.pitch bytes are filled, padding included: a pitch of 8 is just two 4-byte pixels
// and gives 16 bytes, while 64 gives 128. Filling a fixed 16 bytes would leave the second row
// unwritten with the wider pitches.
TEST_F(EffectsTest, TheWhiteTextureForEitherPitch) {
    struct Case {
        INT pitch;
        std::size_t filled; // bytes set to 0xFF from the start
    };
    for (const Case& c : {Case{8, 16}, Case{16, 32}, Case{64, 128}}) {
        fake::graphicsState().surfacePitch = c.pitch;
        fake::clearCalls();
        ASSERT_TRUE(createNullTexture());
        const std::string name = fake::nameOf(nullTexture);
        // The list is exact, so the surface must be unlocked before it is released and must be
        // released by the time the function returns. Only the texture stays alive.
        EXPECT_EQ(fake::calls(), (std::vector<std::string>{
                                     "D3DXCreateTexture(2, 2, 0, 0x0, 22, 1)",
                                     name + ".GetSurfaceLevel(0)",
                                     name + ".level0.LockRect(null, 0x0)",
                                     name + ".level0.UnlockRect()",
                                     name + ".level0.Release()",
                                 }));
        const fake::SurfaceContents top = fake::surfaceContents(nullTexture, 0);
        ASSERT_EQ(top.bytes.size(), c.filled) << c.pitch;
        for (std::size_t i = 0; i < c.filled; ++i) {
            EXPECT_EQ(top.bytes[i], 0xFF) << c.pitch << " byte " << i;
        }
        // The bytes just past the two rows must be untouched, which catches a fill that runs too
        // far.
        EXPECT_TRUE(top.guardIntact) << c.pitch;
        // The level count of 0 asks for the full chain, so a 1 x 1 level exists too. Its pitch of
        // 0 shows that it was never locked.
        EXPECT_EQ(fake::surfaceContents(nullTexture, 1).pitch, 0)
            << "the 1 x 1 level is not written";
        // The next round assigns a new texture to the same global, so this one is released by hand
        // first.
        nullTexture->Release();
        nullTexture = nullptr;
    }
}

TEST_F(EffectsTest, TheWhiteTextureFailuresClearTheirHandle) {
    struct Case {
        const char* script;
        // What must be released, in order: whatever was already obtained, the surface before the
        // texture that owns it. If the texture was never made there is nothing to release.
        std::vector<std::string> releases;
    };
    const Case cases[] = {
        {"D3DXCreateTexture", {}},
        {"GetSurfaceLevel", {"texture2x2#1.Release()"}},
        {"LockRect", {"texture2x2#1.level0.Release()", "texture2x2#1.Release()"}},
    };
    for (const Case& c : cases) {
        // The old device goes before the fake is reset. Starting the fake afresh is also what lets
        // each case expect the texture number #1.
        shutdownApplication();
        fake::resetGraphics();
        ASSERT_TRUE(initDirect3D(mainWindow));
        fake::scriptResult(c.script, E_FAIL);
        EXPECT_FALSE(createNullTexture()) << c.script;
        // A handle that still pointed to the released texture would be released a second time at
        // shutdown.
        EXPECT_EQ(nullTexture, nullptr) << c.script;
        EXPECT_EQ(fake::callsContaining("Release()"), c.releases) << c.script;
    }
}

// Two pixels of 4 bytes need 8 bytes a row. With a pitch of 4 the function must report failure and
// clear its handle, although the lock itself succeeded.
TEST_F(EffectsTest, APitchTooNarrowForTwoPixelsIsAFailure) {
    fake::graphicsState().surfacePitch = 4;
    EXPECT_FALSE(createNullTexture());
    EXPECT_EQ(nullTexture, nullptr);
}

class ParameterTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        startUp();
    }

    // Both effects record into one list. Filtering keeps the order of the calls, so positions in
    // the result can be compared with the expected names.
    static std::vector<fake::EffectParameterCall> callsOn(const std::string& effect) {
        std::vector<fake::EffectParameterCall> calls;
        for (const fake::EffectParameterCall& c : fake::effectParameterCalls()) {
            if (c.effect == effect) {
                calls.push_back(c);
            }
        }
        return calls;
    }

    static std::vector<std::string> namesOf(const std::vector<fake::EffectParameterCall>& calls) {
        std::vector<std::string> names;
        for (const fake::EffectParameterCall& c : calls) {
            names.push_back(c.method + " " + c.parameter);
        }
        return names;
    }

    // Takes the 16 floats that lie one after another from m11, row by row. The translation in m41
    // to m43 is therefore at indices 12 to 14.
    static std::vector<float> floats(const Matrix4& m) { return {&m.m11, &m.m11 + 16}; }
    static std::vector<float> floats(const Vector3& v) { return {v.x, v.y, v.z}; }
    static std::vector<float> floats(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
};

// The order matters twice: it is compared as a whole, and the tests below pick calls by position,
// such as 18 for the colour map and 19 for the normal map. A parameter added in the middle shifts
// those numbers.
const std::vector<std::string> floorNames{
    "SetMatrix worldMatrix",
    "SetMatrix worldInverseTransposeMatrix",
    "SetMatrix worldViewProjectionMatrix",
    "SetValue cameraPos",
    "SetValue globalAmbient",
    "SetValue light.dir",
    "SetValue light.pos",
    "SetValue light.ambient",
    "SetValue light.diffuse",
    "SetValue light.specular",
    "SetFloat light.spotInnerCone",
    "SetFloat light.spotOuterCone",
    "SetFloat light.radius",
    "SetValue material.ambient",
    "SetValue material.diffuse",
    "SetValue material.emissive",
    "SetValue material.specular",
    "SetFloat material.shininess",
    "SetTexture colorMapTexture",
    "SetTexture normalMapTexture",
};

TEST_F(ParameterTest, FloorParametersWithoutParallax) {
    updateFloorEffectParameters();
    const std::vector<fake::EffectParameterCall> calls = callsOn("parallax_normal_mapping");
    ASSERT_EQ(namesOf(calls), floorNames);
    const Matrix4 identity{};
    // One row for each of the first 18 names; the two textures carry no floats and are checked
    // after the loop. The floor is not moved, so its world-view-projection matrix equals the
    // camera's view-projection. The cone angles are 30 and 100 degrees in radians.
    const std::vector<std::vector<float>> values{
        floats(identity),
        floats(identity),
        floats(camera.getViewProjectionMatrix()),
        floats(camera.getPosition()),
        {0, 0, 0, 1},
        {0, -1, 0},
        {0, 4, 0},
        {1, 1, 1, 1},
        {1, 1, 1, 1},
        {1, 1, 1, 1},
        {0.5235988f},
        {1.7453293f},
        {8},
        {0.2f, 0.2f, 0.2f, 1},
        {0.8f, 0.8f, 0.8f, 1},
        {0, 0, 0, 1},
        {1, 1, 1, 1},
        {90},
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(calls[i].values, values[i]) << calls[i].parameter;
        if (calls[i].method == "SetValue") {
            // SetValue takes a size in bytes, so a position of three floats must pass 12 and a
            // colour of four must pass 16.
            EXPECT_EQ(calls[i].bytes, values[i].size() * 4) << calls[i].parameter;
        }
    }
    EXPECT_EQ(calls[18].texture, "floor_color_map");
    EXPECT_EQ(calls[19].texture, "floor_normal_map");
}

TEST_F(ParameterTest, ParallaxAddsScaleBiasAndHeightMap) {
    sceneSettings.parallaxEnabled = true;
    updateFloorEffectParameters();
    const std::vector<fake::EffectParameterCall> calls = callsOn("parallax_normal_mapping");
    // Parallax only appends to the list. The first twenty calls stay as they are, which puts the
    // new ones at 20 and 21.
    std::vector<std::string> expected = floorNames;
    expected.push_back("SetValue scaleBias");
    expected.push_back("SetTexture heightMapTexture");
    ASSERT_EQ(namesOf(calls), expected);
    EXPECT_EQ(calls[20].values, (std::vector<float>{0.04f, -0.03f}));
    EXPECT_EQ(calls[20].bytes, 8u);
    EXPECT_EQ(calls[21].texture, "floor_height_map");
}

TEST_F(ParameterTest, TheColourMapSwitchesToTheWhiteTexture) {
    sceneSettings.colorMapEnabled = false;
    updateFloorEffectParameters();
    updateModelEffectParameters();
    EXPECT_EQ(callsOn("parallax_normal_mapping")[18].texture, fake::nameOf(nullTexture));
    EXPECT_EQ(callsOn("blinn_phong")[9].texture, fake::nameOf(nullTexture));
    sceneSettings.colorMapEnabled = true;
    // callsOn returns everything recorded so far, so without this, index 18 would still be the
    // call made while the map was off.
    fake::clearEffectParameterCalls();
    updateFloorEffectParameters();
    updateModelEffectParameters();
    EXPECT_EQ(callsOn("parallax_normal_mapping")[18].texture, "floor_color_map");
    // The model gets the white texture with the setting on as well as off; only the floor
    // switches.
    EXPECT_EQ(callsOn("blinn_phong")[9].texture, fake::nameOf(nullTexture));
}

TEST_F(ParameterTest, ModelParametersPlaceTheShipAndLightItFromTheView) {
    sceneSettings.modelPosition = {1.5f, -2.0f, 3.25f};
    D3DXQuaternionRotationYawPitchRoll(&sceneSettings.modelOrientation, 0.4f, -0.3f, 0.2f);
    updateModelEffectParameters();
    const std::vector<fake::EffectParameterCall> calls = callsOn("blinn_phong");
    // Unlike the floor, the model is given no light position, cones or radius, and no material
    // values.
    ASSERT_EQ(namesOf(calls), (std::vector<std::string>{
                                  "SetMatrix worldMatrix", "SetMatrix worldInverseTransposeMatrix",
                                  "SetMatrix worldViewProjectionMatrix", "SetValue cameraPos",
                                  "SetValue globalAmbient", "SetValue light.dir",
                                  "SetValue light.ambient", "SetValue light.diffuse",
                                  "SetValue light.specular", "SetTexture colorMapTexture"}));
    // The expected matrix is built with the same D3DX functions, because the floats are compared
    // exactly. The position goes straight into the fourth row, so it is applied after the rotation
    // and is not turned by it.
    Matrix4 world;
    D3DXMatrixRotationQuaternion(&world, &sceneSettings.modelOrientation);
    world.m41 = 1.5f;
    world.m42 = -2.0f;
    world.m43 = 3.25f;
    Matrix4 worldViewProjection;
    D3DXMatrixMultiply(&worldViewProjection, &world, &camera.getViewProjectionMatrix());
    EXPECT_EQ(calls[0].values, floats(world));
    // For a rotation, inverse and transpose cancel out, so the rotation part of the inverse
    // transpose is that of the world matrix. Scaling the model would break this equality.
    EXPECT_EQ(calls[1].values, floats(world));
    EXPECT_EQ(calls[2].values, floats(worldViewProjection));
    EXPECT_EQ(calls[3].values, floats(camera.getPosition()));
    EXPECT_EQ(calls[4].values, (std::vector<float>{0, 0, 0, 1}));
    // The light follows the camera: its direction is the view direction at the time of the update,
    // so the parameters have to be set again after the camera turns.
    EXPECT_EQ(calls[5].values, floats(camera.getViewDirection()));
    EXPECT_EQ(calls[6].values, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(calls[9].texture, fake::nameOf(nullTexture));
}

TEST_F(ParameterTest, TheStartUpOrbitPlacesTheShipAtTheEye) {
    // initCamera put the ship where the eye stood before Orbit began.
    updateModelEffectParameters();
    const std::vector<float> world = callsOn("blinn_phong")[0].values;
    // Indices 12 to 15 are the matrix's fourth row, so the ship stands at (0, 0.7, 0).
    EXPECT_FLOAT_EQ(world[12], 0.0f);
    EXPECT_FLOAT_EQ(world[13], 0.7f);
    EXPECT_FLOAT_EQ(world[14], 0.0f);
    EXPECT_FLOAT_EQ(world[15], 1.0f);
}

} // namespace
