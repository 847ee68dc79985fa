// The ship: loading with the texture names' second attempt, the vertex
// preparation (centre, unit sphere, half turn, normals at their own offset),
// the failure messages and the draw material by material.
#include "render_fixture.h"

#include "platform/math/bounding_sphere.h"
#include "platform/math/compare.h"
#include "platform/math/vector.h"

#include <cstring>
#include <stdexcept>

namespace {

using rendertest::material;
using rendertest::meshOf;
using rendertest::RenderTest;
using rendertest::shipPath;

// Brings up Direct3D alone, not the whole start-up sequence, so each test decides when the ship is
// loaded and with which mesh script.
class ModelTest : public RenderTest {
  protected:
    void SetUp() override {
        // The base part comes first: it resets the fakes, registers smallShip() under shipPath and
        // creates the mainWindow that initDirect3D needs.
        RenderTest::SetUp();
        ASSERT_TRUE(initDirect3D(mainWindow));
        // Drops the calls made while creating the device, so the tests' call lists begin with
        // their own work.
        fake::clearCalls();
    }

    // Runs loadModel() and hands back the message of the runtime_error it throws. An exception of
    // another type is not caught here and reaches the test.
    static std::string loadFailure() {
        try {
            loadModel();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    }

    // Reads three neighbouring floats without a range check, so floatIndex + 2 must lie inside
    // data. The index counts floats, not bytes or vertices: a normal at byte 12 is float 3.
    static Vector3 at(const std::vector<float>& data, std::size_t floatIndex) {
        return {data[floatIndex], data[floatIndex + 1], data[floatIndex + 2]};
    }
};

TEST_F(ModelTest, TextureNamesAreTriedAsStoredThenUnderTheModelsFolder) {
    struct Case {
        const char* path;
        const char* secondAttempt; // nullptr: the second attempt repeats the stored name
        bool loads;
    };
    // The folder is what precedes the last backslash, or the last slash if there is no backslash.
    // For a\b/ship.x that leaves a, and the second name is a\hull.dds. Without a separator there
    // is no folder to add.
    const Case cases[] = {
        {"Content/Models/bigship1.x", "Content/Models/hull.dds", true},
        {"Content\\Models\\ship.x", "Content\\Models\\hull.dds", true},
        {"a\\b/ship.x", "a\\hull.dds", true}, // a backslash wins over a later slash
        {"ship.x", nullptr, false},
    };
    for (const Case& c : cases) {
        fake::graphicsState().meshes[c.path] = rendertest::smallShip();
        // Only the bare name is missing, so an attempt under the model's folder succeeds, while
        // repeating the stored name fails again.
        fake::graphicsState().missingFiles = {"hull.dds"};
        fake::clearCalls();
        EXPECT_EQ(model.load(c.path), c.loads) << c.path;
        const std::string second = c.secondAttempt ? c.secondAttempt : "hull.dds";
        // The list is compared whole: exactly two attempts, and none for the first material, which
        // has no texture name.
        EXPECT_EQ(fake::callsContaining("D3DXCreateTextureFromFileA"),
                  (std::vector<std::string>{"D3DXCreateTextureFromFileA(hull.dds)",
                                            "D3DXCreateTextureFromFileA(" + second + ")"}))
            << c.path;
        if (c.loads) {
            // One slot per material, null where no file is named, so that an index means the same
            // material in both vectors.
            ASSERT_EQ(model.textures.size(), 2u);
            EXPECT_EQ(model.textures[0], nullptr); // the first material names no file
            EXPECT_EQ(fake::nameOf(model.textures[1]), "hull");
        } else {
            EXPECT_EQ(model.mesh, nullptr);
            EXPECT_TRUE(model.textures.empty());
            EXPECT_TRUE(model.materials.empty());
        }
        // Unloads before the next case so that each load starts from an empty model.
        model.release();
    }
}

TEST_F(ModelTest, LoadCopiesMaterialsAndTheVertexLayout) {
    ASSERT_TRUE(model.load(shipPath));
    EXPECT_EQ(fake::callsContaining("D3DXLoadMeshFromXA"),
              std::vector<std::string>{"D3DXLoadMeshFromXA(" + std::string(shipPath) +
                                       ", 0x220, null, materials, null, count)"});
    EXPECT_EQ(fake::callsContaining("D3DXCreateTextureFromFileA"),
              std::vector<std::string>{"D3DXCreateTextureFromFileA(hull.dds)"});
    // The D3DX buffer with the material records belongs to the caller, so load must release it
    // once it has copied them.
    EXPECT_EQ(fake::callsContaining("materials.Release()").size(), 1u);
    ASSERT_EQ(model.materials.size(), 2u);
    const D3DMATERIAL9 second = material(0.3f, 40.0f);
    // A byte comparison works because D3DMATERIAL9 consists of floats alone and has no padding.
    EXPECT_EQ(std::memcmp(&model.materials[1], &second, sizeof second), 0);
    // The vector keeps its full length whatever the mesh uses. smallShip() declares three
    // elements, so slots 0 to 2 are filled, slot 3 holds the end marker with stream 0xFF, and
    // slots 4 to 64 stay zero.
    ASSERT_EQ(model.declarationElements.size(), 65u);
    EXPECT_EQ(model.declarationElements[1].Usage, D3DDECLUSAGE_NORMAL);
    EXPECT_EQ(model.declarationElements[3].Stream, 0xFF);
    for (std::size_t i = 4; i < 65; ++i) {
        EXPECT_EQ(model.declarationElements[i].Stream, 0) << i;
        EXPECT_EQ(model.declarationElements[i].Type, 0) << i;
    }
}

TEST_F(ModelTest, AFailedTextureReleasesEverythingItLoaded) {
    fake::MeshScript mesh = rendertest::smallShip();
    // The order matters: first.dds must already be loaded when the second material fails,
    // otherwise there would be no texture to give back.
    mesh.materials = {{material(1, 1), "first.dds"}, {material(1, 1), "missing.dds"}};
    fake::graphicsState().meshes[shipPath] = mesh;
    // Both names have to be missing, since load tries the model's folder after the stored name.
    fake::graphicsState().missingFiles = {"missing.dds", "Content/Models/missing.dds"};
    EXPECT_FALSE(model.load(shipPath));
    EXPECT_EQ(model.mesh, nullptr);
    EXPECT_TRUE(model.textures.empty());
    EXPECT_TRUE(model.materials.empty());
    // What remains is what SetUp created; the mesh, the first texture and the materials buffer are
    // gone.
    EXPECT_EQ(fake::liveObjects(), (std::vector<std::string>{"device", "direct3D"}));
    const int buffer = fake::findCall("materials.Release()");
    // findCall gives a negative index for a line that is not in the log. With this one known to be
    // present, the two comparisons below also prove that the later releases took place.
    EXPECT_GE(buffer, 0);
    EXPECT_LT(buffer, fake::findCall("first.Release()"));
    EXPECT_LT(fake::findCall("first.Release()"), fake::findCall("bigship1.Release()"));
}

TEST_F(ModelTest, AMeshWithoutMaterialsLoadsAndDrawsNothing) {
    // Two ways to have no materials: a script with an empty list, and one that still lists them
    // but returns no buffer to read them from.
    for (bool buffer : {true, false}) {
        fake::MeshScript mesh = rendertest::smallShip();
        if (buffer) {
            mesh.materials.clear();
        } else {
            mesh.returnMaterialsBuffer = false; // a count but no records
        }
        fake::graphicsState().meshes[shipPath] = mesh;
        ASSERT_TRUE(model.load(shipPath)) << buffer;
        EXPECT_TRUE(model.materials.empty());
        EXPECT_TRUE(model.textures.empty());
        model.release();
    }
}

TEST_F(ModelTest, PreparationCentresScalesAndTurnsTheShip) {
    // The same corners as smallShip(), repeated here to work out the expected result
    // independently; the two lists must be kept in step.
    const std::vector<Vector3> original{{2, 1, 1}, {4, 1, 1}, {3, 3, 1}, {3, 1, 5}};
    Vector3 center;
    float radius = 0;
    ASSERT_EQ(D3DXComputeBoundingSphere(original.data(), 4, sizeof(Vector3), &center, &radius),
              S_OK);
    loadModel();
    const std::vector<float> data = fake::meshVertexData(model.mesh);
    // Four vertices of eight floats: position at 0, normal at 3, texture coordinate at 6.
    ASSERT_EQ(data.size(), 32u);
    std::vector<Vector3> prepared;
    for (std::size_t i = 0; i < 4; ++i) {
        // Repeats the preparation by hand: move the centre to the origin, divide by the radius,
        // then turn half way round Y, which negates x and z. The normal (0, 0, 1) is only turned,
        // and the texture coordinate stays as it was.
        const Vector3 unit = (original[i] - center) * (1.0f / radius);
        const Vector3 p = at(data, i * 8);
        EXPECT_TRUE(nearlyEqual(p, Vector3{-unit.x, unit.y, -unit.z}, 1e-5f)) << i;
        EXPECT_TRUE(nearlyEqual(at(data, i * 8 + 3), Vector3{0, 0, -1}, 1e-6f)) << "normal " << i;
        EXPECT_FLOAT_EQ(data[i * 8 + 6], static_cast<float>(i)) << "texture coordinate " << i;
        prepared.push_back(p);
    }
    // Measures the prepared points afresh, overwriting center and radius, which the loop no longer
    // needs: the sphere must now be the unit sphere at the origin.
    ASSERT_EQ(D3DXComputeBoundingSphere(prepared.data(), 4, sizeof(Vector3), &center, &radius),
              S_OK);
    EXPECT_TRUE(nearlyEqual(center, Vector3{}, 1e-5f));
    EXPECT_NEAR(radius, 1.0f, 1e-5f);
}

TEST_F(ModelTest, NormalsTurnAtTheirOwnOffset) {
    // Position, texture coordinate, then the normal at byte 20.
    fake::MeshScript mesh;
    // These flags alone would suggest the usual order with the normal at byte 12; the declaration
    // below puts it at byte 20, so the offset has to come from there.
    mesh.fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    mesh.declaration = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                        {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                        {0, 20, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0}};
    mesh.vertexCount = 2;
    // Eight floats per vertex, so the normals start at floats 5 and 13: (1, 0, 0) and (0, 0.6,
    // 0.8).
    mesh.vertexData = {1, 0, 2, 0.25f, 0.75f, 1, 0, 0, -1, 0, -2, 0.5f, 0.5f, 0, 0.6f, 0.8f};
    fake::graphicsState().meshes["turn.x"] = mesh;
    ASSERT_TRUE(model.load("turn.x"));
    ASSERT_TRUE(model.rotate(180.0f, {0, 1, 0}));
    const std::vector<float> data = fake::meshVertexData(model.mesh);
    EXPECT_TRUE(nearlyEqual(at(data, 0), Vector3{-1, 0, -2}, 1e-6f));
    EXPECT_TRUE(nearlyEqual(at(data, 5), Vector3{-1, 0, 0}, 1e-6f));
    EXPECT_TRUE(nearlyEqual(at(data, 8), Vector3{1, 0, 2}, 1e-6f));
    EXPECT_TRUE(nearlyEqual(at(data, 13), Vector3{0, 0.6f, -0.8f}, 1e-6f));
    // Compared exactly, because these floats must not be touched. Turning a normal assumed at byte
    // 12 would change 0.25 to -0.25.
    const float texture[4] = {data[3], data[4], data[11], data[12]};
    EXPECT_EQ(texture[0], 0.25f);
    EXPECT_EQ(texture[1], 0.75f);
    EXPECT_EQ(texture[2], 0.5f);
    EXPECT_EQ(texture[3], 0.5f);
}

TEST_F(ModelTest, AMeshWithoutNormalsTurnsOnlyItsPositions) {
    fake::MeshScript mesh;
    mesh.fvf = D3DFVF_XYZ | D3DFVF_TEX1; // 20 bytes
    mesh.declaration = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                        {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}};
    mesh.vertexCount = 2;
    // Five floats per vertex, so the second position starts at float 5.
    mesh.vertexData = {1, 2, 3, 0.5f, 0.25f, -3, 0, 1, 1, 0};
    fake::graphicsState().meshes["bare.x"] = mesh;
    ASSERT_TRUE(model.load("bare.x"));
    ASSERT_TRUE(model.rotate(180.0f, {0, 1, 0}));
    const std::vector<float> data = fake::meshVertexData(model.mesh);
    EXPECT_TRUE(nearlyEqual(at(data, 0), Vector3{-1, 2, -3}, 1e-6f));
    EXPECT_TRUE(nearlyEqual(at(data, 5), Vector3{3, 0, -1}, 1e-6f));
    // A turn applied at byte 12 regardless would negate the first texture value and run on into
    // the next vertex's x.
    EXPECT_EQ(data[3], 0.5f);
    EXPECT_EQ(data[4], 0.25f);
    EXPECT_EQ(data[8], 1.0f);
    EXPECT_EQ(data[9], 0.0f);
}

TEST_F(ModelTest, NormalizeWithoutOffsetOnlyScales) {
    fake::graphicsState().meshes["scale.x"] = meshOf({{1, 2, 3}, {-2, 0, 4}});
    ASSERT_TRUE(model.load("scale.x"));
    // A null offset means no shift. Halving these values is exact in binary, so the results can be
    // compared without a tolerance.
    ASSERT_TRUE(model.normalize(0.5f, nullptr));
    const std::vector<float> data = fake::meshVertexData(model.mesh);
    EXPECT_EQ(at(data, 0), (Vector3{0.5f, 1, 1.5f}));
    EXPECT_EQ(at(data, 8), (Vector3{-1, 0, 2}));
}

TEST_F(ModelTest, NormalizeRoundsTheSumBeforeScaling) {
    // 1 + 2^-24 rounds to 1, so the exact result is 3; scaling both terms
    // first, or keeping the sum in double, gives the next float above 3.
    fake::graphicsState().meshes["round.x"] = meshOf({{1, 1, 1}, {-2, 0, 4}});
    ASSERT_TRUE(model.load("round.x"));
    // Half the distance from 1 to the next float, so 1 + tiny is a tie that rounds to the even
    // neighbour, 1.
    const float tiny = 0x1p-24f;
    const Vector3 offset{tiny, tiny, tiny};
    ASSERT_TRUE(model.normalize(3.0f, &offset));
    const std::vector<float> data = fake::meshVertexData(model.mesh);
    EXPECT_EQ(at(data, 0), (Vector3{3, 3, 3}));
    // -2 + tiny and 4 + tiny also round back to -2 and 4, giving -6 and 12, while 0 + tiny is
    // exact and leaves 3 * tiny.
    EXPECT_EQ(at(data, 8), (Vector3{-6, 3 * tiny, 12}));
}

TEST_F(ModelTest, LoadModelFailures) {
    struct Case {
        const char* what;
        const char* script; // fails this call
        int skip;           // after this many good ones
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"no mesh", "D3DXLoadMeshFromXA", 0, "Failed to load bigship1.x."},
        {"layout unreadable", "GetDeclaration", 0, "Failed to load bigship1.x."},
        {"sphere lock", "LockVertexBuffer", 0, "Failed to normalize bigship1.x."},
        {"sphere unlock", "UnlockVertexBuffer", 0, "Failed to normalize bigship1.x."},
        {"normalize lock", "LockVertexBuffer", 1, "Failed to normalize bigship1.x."},
        {"normalize unlock", "UnlockVertexBuffer", 1, "Failed to normalize bigship1.x."},
        {"rotate lock", "LockVertexBuffer", 2, "Failed to rotate bigship1.x 180 degrees about Y axis."},
        {"rotate unlock", "UnlockVertexBuffer", 2, "Failed to rotate bigship1.x 180 degrees about Y axis."},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each stage locks and unlocks the vertex buffer once, in the order sphere, normalize,
        // rotate, so the skip count selects the stage: 2 lets the first two pass and fails the
        // turn.
        fake::scriptResult(c.script, E_FAIL, 1, c.skip);
        EXPECT_EQ(loadFailure(), c.message) << c.what;
        // Removes a script that may not have been used up, so it cannot fail a call of the next
        // case; the release then drops the mesh that the later stages leave loaded.
        fake::clearScripts();
        model.release();
    }
}

TEST_F(ModelTest, AShipWithoutSizeCannotBeNormalised) {
    // Two coinciding points give a sphere of radius zero, which has no finite scale to reach the
    // unit sphere; the second mesh has no vertices at all. Both must end in the normalize message.
    for (const std::vector<Vector3>& points :
         {std::vector<Vector3>{{1, 1, 1}, {1, 1, 1}}, std::vector<Vector3>{}}) {
        fake::graphicsState().meshes[shipPath] = meshOf(points);
        EXPECT_EQ(loadFailure(), "Failed to normalize bigship1.x.") << points.size();
        model.release();
    }
    Vector3 center;
    float radius = 0;
    // The loop ended with a release, so this call finds no mesh and has to report failure.
    EXPECT_FALSE(model.computeBoundingSphere(center, radius)); // no mesh at all
}

TEST_F(ModelTest, ReleaseRunsAnyNumberOfTimes) {
    ASSERT_TRUE(model.load(shipPath));
    model.release();
    model.release();
    // One release each after two calls: the first must clear the pointers, or the second would
    // release the same objects again.
    EXPECT_EQ(fake::callsContaining("bigship1.Release()").size(), 1u);
    EXPECT_EQ(fake::callsContaining("hull.Release()").size(), 1u);
    EXPECT_EQ(model.declarationElements.size(), 65u); // kept
}

// Runs the full start-up and keeps a scene open around each test, because the fake records a draw
// outside a scene as misuse.
class ModelDrawTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        startUp();
        ASSERT_TRUE(SUCCEEDED(device->BeginScene()));
        // Clears again after startUp(), since BeginScene has been logged in the meantime and the
        // first test compares the whole log.
        fake::clearCalls();
        fake::clearEffectParameterCalls();
    }
    void TearDown() override {
        // The scene must end before the base class shuts the application down, while the device
        // still exists.
        device->EndScene();
        RenderTest::TearDown();
    }
};

TEST_F(ModelDrawTest, EachMaterialIsSentThenItsSubsetDrawn) {
    drawModel();
    const std::string fx = "blinn_phong.";
    std::vector<std::string> expected{fx + "SetTechnique(PerPixelDirectionalLighting)",
                                      fx + "Begin(0x0)", fx + "BeginPass(0)"};
    for (int j = 0; j < 2; ++j) {
        // The same two materials as in smallShip(), in the same order.
        const D3DMATERIAL9 m = j == 0 ? material(0.9f, 20.0f) : material(0.3f, 40.0f);
        // Writes a colour as the log does, with %g, so 0.9f appears as 0.9.
        auto colour = [](const D3DCOLORVALUE& c) {
            char text[96];
            std::snprintf(text, sizeof text, "%g %g %g %g", double(c.r), double(c.g), double(c.b),
                          double(c.a));
            return std::string(text);
        };
        // 16 is the size in bytes of a D3DCOLORVALUE, four floats.
        expected.push_back(fx + "SetValue(material.ambient, " + colour(m.Ambient) + ", 16)");
        expected.push_back(fx + "SetValue(material.diffuse, " + colour(m.Diffuse) + ", 16)");
        expected.push_back(fx + "SetValue(material.emissive, " + colour(m.Emissive) + ", 16)");
        expected.push_back(fx + "SetValue(material.specular, " + colour(m.Specular) + ", 16)");
        // The powers are whole numbers, 20 and 40; converting to int avoids the trailing zeros
        // that std::to_string gives a float.
        expected.push_back(fx + "SetFloat(material.shininess, " + std::to_string(int(m.Power)) +
                           ")");
        // Parameters set inside an open pass reach the device only through CommitChanges, so it
        // must come before the draw or the subset would appear with the previous material.
        expected.push_back(fx + "CommitChanges()");
        expected.push_back("bigship1.DrawSubset(" + std::to_string(j) + ")");
    }
    expected.push_back(fx + "EndPass()");
    expected.push_back(fx + "End()");
    // Equality with the whole log also rules out additional calls.
    EXPECT_EQ(fake::calls(), expected);
    // The textures of the materials are never bound.
    EXPECT_EQ(fake::callsContaining("SetTexture"), std::vector<std::string>{});
}

TEST_F(ModelDrawTest, AFailedPassEndsTheShipsDrawing) {
    fake::graphicsState().passCount = 3;
    // One success, then one failure: pass 0 draws both subsets, pass 1 fails to begin, and pass 2
    // is never reached. That gives two BeginPass calls and two draws.
    fake::scriptResult("blinn_phong.BeginPass", E_FAIL, 1, 1);
    drawModel();
    EXPECT_EQ(fake::callsContaining("BeginPass").size(), 2u); // the third is not tried
    EXPECT_EQ(fake::callsContaining("DrawSubset").size(), 2u);
    // Begin succeeded, so End must still follow the failed pass to keep the effect balanced.
    EXPECT_EQ(fake::calls().back(), "blinn_phong.End()");
}

TEST_F(ModelDrawTest, NothingIsDrawnWhenTheTechniqueOrBeginFails) {
    for (const char* script : {"blinn_phong.SetTechnique", "blinn_phong.Begin"}) {
        fake::scriptResult(script, E_FAIL, 1);
        // Empties the log for each script, so that the checks see this drawing alone.
        fake::clearCalls();
        drawModel();
        EXPECT_EQ(fake::callsContaining("DrawSubset"), std::vector<std::string>{}) << script;
        // No Begin succeeded in either case, so a call to End would have nothing to close.
        EXPECT_EQ(fake::callsContaining("End()"), std::vector<std::string>{}) << script;
    }
}

} // namespace
