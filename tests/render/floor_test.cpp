// The floor: its generated vertices and tangents, its buffer and declaration
// with their failure messages, and its draw with either technique.
#include "render_fixture.h"

#include "platform/math/compare.h"
#include "platform/math/vector.h"

#include <cstring>
#include <stdexcept>

namespace {

using rendertest::RenderTest;

// Positions, texture coordinates and tangents may differ by 1e-6, but the normal gets no tolerance
// because the generator has to pass it through unchanged. The index serves only to name the vertex
// in a failure message.
void expectVertex(const FloorVertex& v, Vector3 position, Vector2 texCoord, Vector3 normal,
                  Vector4 tangent, int index) {
    EXPECT_TRUE(nearlyEqual(v.position, position, 1e-6f)) << "vertex " << index;
    EXPECT_TRUE(nearlyEqual(v.texCoord, texCoord, 1e-6f)) << "vertex " << index;
    EXPECT_TRUE(nearlyEqual(v.normal, normal, 0.0f)) << "vertex " << index;
    EXPECT_TRUE(nearlyEqual(v.tangent, tangent, 1e-6f)) << "vertex " << index;
}

// The offsets follow from the sizes of the members before them: 12 bytes of position, 8 of texture
// coordinate, 12 of normal and 16 of tangent make 48. The declaration repeats these offsets by
// hand, so a change to the struct has to be made in both places.
TEST(FloorGeometryTest, VertexLayoutIsPackedIn48Bytes) {
    EXPECT_EQ(offsetof(FloorVertex, position), 0u);
    EXPECT_EQ(offsetof(FloorVertex, texCoord), 12u);
    EXPECT_EQ(offsetof(FloorVertex, normal), 20u);
    EXPECT_EQ(offsetof(FloorVertex, tangent), 32u);
    // Holds only the fields that differ between elements. Method and usage index are 0 throughout
    // and are checked against that directly in the loop.
    struct Element {
        WORD stream, offset;
        BYTE type, usage;
    };
    const Element expected[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                                {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD},
                                {0, 20, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL},
                                {0, 32, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TANGENT},
                                {0xFF, 0, D3DDECLTYPE_UNUSED, 0}};
    // Four elements and the end marker with stream 0xFF. Direct3D reads the array up to that
    // marker, so it is checked like the others.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(floorVertexElements[i].Stream, expected[i].stream) << i;
        EXPECT_EQ(floorVertexElements[i].Offset, expected[i].offset) << i;
        EXPECT_EQ(floorVertexElements[i].Type, expected[i].type) << i;
        EXPECT_EQ(floorVertexElements[i].Method, 0) << i;
        EXPECT_EQ(floorVertexElements[i].Usage, expected[i].usage) << i;
        EXPECT_EQ(floorVertexElements[i].UsageIndex, 0) << i;
    }
}

TEST(FloorGeometryTest, TheFloorQuad) {
    // Normal, up direction, centre, width, height, then the repeats along u and v. A width of 8
    // around the origin gives x from -4 to 4. Up is +z, so v starts at 0 on the z = 4 edge and
    // reaches 8 at z = -4.
    generateQuad({0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 8, 8, 8, 8);
    const struct {
        Vector3 position;
        Vector2 texCoord;
    } expected[6] = {{{-4, 0, 4}, {0, 0}},  {{4, 0, 4}, {8, 0}}, {{-4, 0, -4}, {0, 8}},
                     {{-4, 0, -4}, {0, 8}}, {{4, 0, 4}, {8, 0}}, {{4, 0, -4}, {8, 8}}};
    // There is no index buffer: two of the four corners are stored twice, at places 1 and 4 and at
    // places 2 and 3.
    for (int i = 0; i < 6; ++i) {
        expectVertex(floorVertices[i], expected[i].position, expected[i].texCoord, {0, 1, 0},
                     {1, 0, 0, 1}, i);
    }
}

TEST(FloorGeometryTest, AnOffCentreQuadWithOtherRepeats) {
    // Different values for every size and repeat show up swapped arguments, which the 8 by 8 quad
    // would hide. Around the centre (1, 2, 3), x runs over 1 ± 5, from -4 to 6, and z over 3 ± 3,
    // from 0 to 6.
    generateQuad({0, 1, 0}, {0, 0, 1}, {1, 2, 3}, 10, 6, 2, 3);
    const Vector3 a{-4, 2, 6}, b{6, 2, 6}, d{-4, 2, 0}, e{6, 2, 0};
    const Vector2 ta{0, 0}, tb{2, 0}, td{0, 3}, te{2, 3};
    const Vector3 positions[6] = {a, b, d, d, b, e};
    const Vector2 texCoords[6] = {ta, tb, td, td, tb, te};
    for (int i = 0; i < 6; ++i) {
        expectVertex(floorVertices[i], positions[i], texCoords[i], {0, 1, 0}, {1, 0, 0, 1}, i);
    }
}

// Direct3D culls counter-clockwise triangles by default, so a floor wound the wrong way would
// vanish when seen from above.
TEST(FloorGeometryTest, BothTrianglesFaceTheNormalClockwise) {
    generateQuad({0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 8, 8, 8, 8);
    for (int t = 0; t < 2; ++t) {
        const Vector3 p0 = floorVertices[3 * t].position, p1 = floorVertices[3 * t + 1].position,
                      p2 = floorVertices[3 * t + 2].position;
        const Vector3 e1 = p1 - p0, e2 = p2 - p0;
        // The cross product of the two edges. For the first triangle they are (8, 0, 0) and (0, 0,
        // -8), so y is 0 * 0 - 8 * -8 = 64, pointing the same way as the normal. Swapping two
        // vertices would turn the sign.
        const Vector3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                        e1.x * e2.y - e1.y * e2.x};
        EXPECT_GT(n.y, 0.0f) << "triangle " << t;
    }
}

// A normal of length 2 comes out with length 2, so a caller that wants unit normals has to pass
// one in.
TEST(FloorGeometryTest, GeneratorKeepsTheNormalUnnormalised) {
    generateQuad({0, 2, 0}, {0, 0, 1}, {0, 0, 0}, 8, 8, 8, 8);
    for (const FloorVertex& v : floorVertices) {
        EXPECT_EQ(v.normal, (Vector3{0, 2, 0}));
    }
}

// The w of the tangent is the handedness: 1 for an ordinary mapping, -1 for a mirrored one.
// Mirroring u turns the tangent round as well, while mirroring v leaves it along +x and changes
// only w. Where the texture coordinates span no area, no direction can be solved for and (1, 0, 0,
// 1) is expected.
TEST(FloorGeometryTest, TangentCases) {
    struct Case {
        const char* what;
        Vector3 p0, p1, p2;
        Vector2 t0, t1, t2;
        Vector3 normal;
        Vector4 tangent;
    };
    // clang-format off
    const Case cases[] = {
        {"u along +x", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0}, {1, 0}, {0, 1}, {0, 1, 0}, {1, 0, 0, 1}},
        {"size and repeats do not matter", {0, 0, 0}, {50, 0, 0}, {0, 0, -7}, {0, 0}, {3, 0}, {0, 11}, {0, 1, 0}, {1, 0, 0, 1}},
        {"mirrored u", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {1, 0}, {0, 0}, {1, 1}, {0, 1, 0}, {-1, 0, 0, -1}},
        {"mirrored v", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1}, {1, 1}, {0, 0}, {0, 1, 0}, {1, 0, 0, -1}},
        {"collinear texture coordinates", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0}, {1, 1}, {2, 2}, {0, 1, 0}, {1, 0, 0, 1}},
        {"a wall facing -z, u along +x", {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0}, {1, 0}, {0, 1}, {0, 0, -1}, {1, 0, 0, 1}},
        // Edges of lengths 2 and 3 and a slanted u: with the edges left at their
        // lengths the tangent would lean to (0.69, 0, 0.73).
        {"edges are made unit length first", {0, 0, 0}, {2, 0, 0}, {0, 0, -3}, {0, 0}, {1, 1}, {0, 1}, {0, 1, 0}, {0.8164966f, 0, 0.5773503f, 1}},
        // The raw determinant is 0.5, the unit one 5e-7: below the threshold.
        {"texture differences are made unit length before the determinant", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0}, {1000, 0}, {1000, -0.0005f}, {0, 1, 0}, {1, 0, 0, 1}},
        {"a determinant of exactly the threshold is used", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0}, {1, 0}, {1, -1e-6f}, {0, 1, 0}, {1, 0, 0, -1}},
        {"just below the threshold the default frame is taken", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0}, {1, 0}, {1, -0.99e-6f}, {0, 1, 0}, {1, 0, 0, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Traced for the slanted u: the unit edges are (1, 0, 0) and (0, 0, -1), the unit texture
        // differences (0.707, 0.707) and (0, 1), and the determinant is 0.707. The first edge
        // times 1 minus the second times 0.707 gives (1, 0, 0.707), which at unit length is
        // (0.816, 0, 0.577).
        const Vector4 t = computeTangent(c.p0, c.p1, c.p2, c.t0, c.t1, c.t2, c.normal);
        EXPECT_TRUE(nearlyEqual(t, c.tangent, 1e-6f))
            << c.what << ": " << t.x << " " << t.y << " " << t.z << " " << t.w;
        // Exact on purpose: the comparison above would let a w that is slightly off 1 pass.
        EXPECT_TRUE(t.w == 1.0f || t.w == -1.0f) << c.what;
    }
}

class FloorTest : public RenderTest {};

TEST_F(FloorTest, CreateFloorFillsTheManagedBuffer) {
    ASSERT_TRUE(initDirect3D(mainWindow));
    // Drops the calls made while the device was created, so that the lists below hold only those
    // of createFloor().
    fake::clearCalls();
    createFloor();
    ASSERT_NE(floorVertexDeclaration, nullptr);
    ASSERT_NE(floorVertexBuffer, nullptr);
    // The size is 6 vertices of 48 bytes, 288 in all. The pool, 1, is the managed one, whose
    // contents Direct3D restores after a device reset, so the floor needs no refilling then.
    EXPECT_EQ(callsOf("device."),
              (std::vector<std::string>{
                  "device.CreateVertexDeclaration({0,0,2,0,0,0} {0,12,1,0,5,0} {0,20,2,0,3,0} "
                  "{0,32,3,0,6,0} {255,0,17,0,0,0})",
                  "device.CreateVertexBuffer(288, 0x0, 0x0, 1, null)"}));
    EXPECT_EQ(
        callsOf("vertexBuffer#1."),
        (std::vector<std::string>{"vertexBuffer#1.Lock(0, 0, 0x0)", "vertexBuffer#1.Unlock()"}));
    const std::vector<unsigned char> bytes = fake::vertexBufferBytes(floorVertexBuffer);
    ASSERT_EQ(bytes.size(), 288u);
    // Comparing raw bytes works because the 48-byte vertex has no padding whose contents could
    // differ.
    EXPECT_EQ(std::memcmp(bytes.data(), floorVertices, 288), 0);
    // Guards the comparison above, which would also pass if the array and the buffer were both
    // still zero.
    EXPECT_FLOAT_EQ(floorVertices[5].position.x, 4.0f);
    EXPECT_EQ(fake::declarationElements(floorVertexDeclaration).size(), 5u);
}

TEST_F(FloorTest, CreateFloorFailures) {
    struct Case {
        const char* script;
        const char* message;
        bool declaration, buffer;
    };
    // In the order in which createFloor() takes its steps. The two flags tell which objects exist
    // after the failure: a failed Lock comes after both were created, so both remain.
    const Case cases[] = {
        {"CreateVertexDeclaration", "Failed to create floor vertex declaration.", false, false},
        {"CreateVertexBuffer", "Failed to create floor vertex buffer.", true, false},
        {"Lock", "Failed to lock floor vertex buffer.", true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(initDirect3D(mainWindow));
        fake::scriptResult(c.script, E_FAIL);
        try {
            createFloor();
            // Reached only if createFloor() did not throw. It records a failure without throwing,
            // so the loop goes on to the next case.
            ADD_FAILURE() << c.script << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // What was created before the failure stays for the shut-down.
        EXPECT_EQ(floorVertexDeclaration != nullptr, c.declaration) << c.script;
        EXPECT_EQ(floorVertexBuffer != nullptr, c.buffer) << c.script;
        // Removed before the next round, whose initDirect3D() and createFloor() must not meet this
        // round's failure.
        fake::clearScripts();
        shutdownApplication();
    }
}

// Runs each test inside an open scene on a fully started application, because the fake reports a
// draw outside a scene as misuse.
class FloorDrawTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        startUp();
        ASSERT_TRUE(SUCCEEDED(device->BeginScene()));
        fake::clearCalls();
    }
    void TearDown() override {
        // Closes the scene from SetUp before the base fixture takes its own things down.
        device->EndScene();
        RenderTest::TearDown();
    }
    // Clears the log first, so the result covers exactly one drawFloor(). The log is left in place
    // afterwards, and the tests go on to search it with callsContaining() and findCall().
    std::vector<std::string> drawCalls() {
        fake::clearCalls();
        drawFloor();
        return fake::calls();
    }
};

TEST_F(FloorDrawTest, NormalMapping) {
    const std::string fx = "parallax_normal_mapping.";
    // The whole list is compared, so an added, missing or moved call fails the test. The stream's
    // stride of 48 is the vertex size, and the draw is a triangle list (4) of 2 triangles, which
    // uses up all 6 vertices.
    EXPECT_EQ(drawCalls(), (std::vector<std::string>{
                               fx + "GetTechniqueByName(NormalMappingSpotLighting)",
                               fx + "SetTechnique(NormalMappingSpotLighting)",
                               "device.SetVertexDeclaration(declaration#1)",
                               "device.SetStreamSource(0, vertexBuffer#1, 0, 48)",
                               "device.SetTexture(0, floor_color_map)",
                               "device.SetTexture(1, floor_normal_map)",
                               fx + "Begin(0x0)",
                               fx + "BeginPass(0)",
                               "device.DrawPrimitive(4, 0, 2)",
                               fx + "EndPass()",
                               fx + "End()",
                           }));
}

TEST_F(FloorDrawTest, ParallaxBindsTheHeightMapAndSwitchesOnTheNextFrame) {
    sceneSettings.parallaxEnabled = true;
    const std::vector<std::string> calls = drawCalls();
    EXPECT_EQ(calls[0],
              "parallax_normal_mapping.GetTechniqueByName(ParallaxNormalMappingSpotLighting)");
    EXPECT_EQ(calls[1], "parallax_normal_mapping.SetTechnique(ParallaxNormalMappingSpotLighting)");
    // Place 6 follows the two technique calls, the declaration, the stream and the textures of
    // stages 0 and 1, so the height map is bound last, just before Begin.
    EXPECT_EQ(calls[6], "device.SetTexture(2, floor_height_map)");
    sceneSettings.parallaxEnabled = false;
    // Still looks at the parallax draw: changing the setting makes no call, and the log is cleared
    // only by the next drawCalls().
    EXPECT_EQ(fake::callsContaining("SetTexture(2,").size(), 1u);
    const std::vector<std::string> next = drawCalls();
    EXPECT_EQ(next[0], "parallax_normal_mapping.GetTechniqueByName(NormalMappingSpotLighting)");
    EXPECT_EQ(fake::callsContaining("SetTexture(2,"), std::vector<std::string>{});
}

TEST_F(FloorDrawTest, StageZeroKeepsTheColourMapWhileItIsSwitchedOff) {
    sceneSettings.colorMapEnabled = false;
    drawCalls();
    // The setting does not work by unbinding the texture; stage 0 is bound either way.
    EXPECT_GE(fake::findCall("device.SetTexture(0, floor_color_map)"), 0);
}

TEST_F(FloorDrawTest, EveryPassDrawsAndAFailedPassIsSkipped) {
    fake::graphicsState().passCount = 3;
    // Fails once after one skipped call, so of the three passes the second fails. BeginPass is
    // called 3 times, but only passes 1 and 3 draw and call EndPass, since a pass that never began
    // must not be ended. End still closes the effect.
    fake::scriptResult("BeginPass", E_FAIL, 1, 1); // the second pass fails
    drawCalls();
    EXPECT_EQ(fake::callsContaining("DrawPrimitive").size(), 2u);
    EXPECT_EQ(fake::callsContaining("EndPass").size(), 2u);
    EXPECT_EQ(fake::callsContaining("BeginPass").size(), 3u);
    EXPECT_EQ(fake::calls().back(), "parallax_normal_mapping.End()");
}

TEST_F(FloorDrawTest, NothingIsDrawnWithoutTheTechniqueOrWhenBeginFails) {
    fake::graphicsState().missingTechniques = {"NormalMappingSpotLighting"};
    // The missing technique comes back as null and is still handed to SetTechnique, but drawing
    // stops there, before any buffer or texture is bound.
    EXPECT_EQ(drawCalls(),
              (std::vector<std::string>{
                  "parallax_normal_mapping.GetTechniqueByName(NormalMappingSpotLighting)",
                  "parallax_normal_mapping.SetTechnique(null)",
              }));
    // Without this the second half would stop at the technique again and never get to Begin.
    fake::graphicsState().missingTechniques.clear();
    fake::scriptResult("parallax_normal_mapping.Begin", E_FAIL);
    const std::vector<std::string> calls = drawCalls();
    // Begin is the last call, so a Begin that failed is not matched by an End.
    EXPECT_EQ(calls.back(), "parallax_normal_mapping.Begin(0x0)");
    EXPECT_EQ(fake::callsContaining("DrawPrimitive"), std::vector<std::string>{});
}

} // namespace
