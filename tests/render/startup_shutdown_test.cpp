// The start-up pieces in their order with each failure's message, and the
// shut-down's releases in their order, each only for what is held.
#include "render_fixture.h"

namespace {

using rendertest::RenderTest;

class StartupShutdownTest : public RenderTest {
  protected:
    // The fake's log of calls is the only witness here: filtering it for ".Release()" leaves one
    // entry for each release, named after the object. The tests compare the whole list, so an
    // extra, missing or reordered release fails.
    static std::vector<std::string> releases() { return fake::callsContaining(".Release()"); }
};

TEST_F(StartupShutdownTest, StartUpCreatesEveryResourceInOrder) {
    ASSERT_TRUE(initApplication());
    // Each entry is a piece of text to look for. Those that stop at "(" or ", " leave the
    // remaining arguments unchecked, such as pointers and flags.
    const std::vector<std::string> order{
        "Direct3DCreate9(32)",
        "direct3D.CreateDevice(",
        "D3DXCreateFontA(",
        "D3DXLoadMeshFromXA(Content/Models/bigship1.x, ",
        "D3DXCreateTextureFromFileA(hull.dds)",
        "bigship1.GetDeclaration()",
        "bigship1.LockVertexBuffer(0x0)",
        "device.CreateVertexDeclaration(",
        "device.CreateVertexBuffer(288, ",
        "D3DXCreateEffectFromFileA(Content/Shaders/parallax_normal_mapping.fx, ",
        "D3DXCreateEffectFromFileA(Content/Shaders/blinn_phong.fx, ",
        "D3DXCreateTextureFromFileA(Content/Textures/floor_color_map.dds)",
        "D3DXCreateTextureFromFileA(Content/Textures/floor_height_map.dds)",
        "D3DXCreateTextureFromFileA(Content/Textures/floor_normal_map.dds)",
        "D3DXCreateTexture(2, 2, 0, ",
    };
    // Each search starts just after the previous match, so the entries must appear in this order,
    // though other calls may stand between them.
    int at = 0;
    for (const std::string& line : order) {
        const int found = fake::findCall(line, at);
        // This must stop the test: a negative result plus one would send the next search back
        // towards the start of the log and hide a wrong order.
        ASSERT_GE(found, 0) << line;
        at = found + 1;
    }
    EXPECT_EQ(fake::windowState().lastMessageBoxText, "");
}

TEST_F(StartupShutdownTest, TheTwelveReleasesInOrder) {
    ASSERT_TRUE(initApplication());
    // The name has to be read while the texture is still held, because the shut-down sets
    // nullTexture to null.
    const std::string white = fake::nameOf(nullTexture);
    // Drops the calls of the start-up, so that the list below holds the shut-down's releases
    // alone.
    fake::clearCalls();
    shutdownApplication();
    EXPECT_EQ(releases(), (std::vector<std::string>{
                              "hull.Release()", "bigship1.Release()", white + ".Release()",
                              "floor_height_map.Release()", "floor_normal_map.Release()",
                              "floor_color_map.Release()", "vertexBuffer#1.Release()",
                              "declaration#1.Release()", "parallax_normal_mapping.Release()",
                              "blinn_phong.Release()", "font.Release()", "device.Release()",
                              "direct3D.Release()"}));
    // The globals must be null afterwards, or the second shut-down below would release the same
    // objects again.
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(direct3D, nullptr);
    EXPECT_EQ(nullTexture, nullptr);
    EXPECT_EQ(floorVertexBuffer, nullptr);
    fake::clearCalls();
    shutdownApplication(); // a second time releases nothing
    EXPECT_EQ(releases(), std::vector<std::string>{});
}

TEST_F(StartupShutdownTest, EachFailureShowsItsMessageAndOnlyHeldObjectsAreReleased) {
    const std::string failed = "Application initialization failed!\n\n";
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing; they work through the
        // fake's global state.
        void (*arrange)();
        // The whole text of the message box, compared exactly, including the common heading where
        // there is one.
        std::string box;
        std::vector<std::string> released;
    };
    // The cases follow the start-up's order, so later ones generally hold more when they fail.
    // Without a model only the font, device and Direct3D are held; without the normal map the
    // colour and height maps, both effects and the floor's buffer and declaration are held too.
    const Case cases[] = {
        {"no device",
         [] { fake::graphicsState().direct3DAvailable = false; },
         "Direct3D initialization failed!",
         {}},
        {"no font",
         [] { fake::scriptResult("D3DXCreateFontA", E_FAIL); },
         failed + "Failed to create font.",
         {"device.Release()", "direct3D.Release()"}},
        {"no model",
         [] { fake::graphicsState().meshes.clear(); },
         failed + "Failed to load bigship1.x.",
         {"font.Release()", "device.Release()", "direct3D.Release()"}},
        {"no declaration",
         [] { fake::scriptResult("CreateVertexDeclaration", E_FAIL); },
         failed + "Failed to create floor vertex declaration.",
         {"hull.Release()", "bigship1.Release()", "font.Release()", "device.Release()",
          "direct3D.Release()"}},
        {"no floor effect",
         [] {
             fake::graphicsState().missingFiles = {"Content/Shaders/parallax_normal_mapping.fx"};
         },
         failed + "Failed to load parallax_normal_mapping.fx.",
         {"hull.Release()", "bigship1.Release()", "vertexBuffer#1.Release()",
          "declaration#1.Release()", "font.Release()", "device.Release()", "direct3D.Release()"}},
        {"floor effect does not compile",
         [] {
             // Here the file exists but has an error, and the box must show the compiler's own
             // text instead of "Failed to load".
             fake::graphicsState().effectErrors["Content/Shaders/parallax_normal_mapping.fx"] =
                 "Content/Shaders/parallax_normal_mapping.fx(7): error: unknown type 'flaot4'";
         },
         failed + "Content/Shaders/parallax_normal_mapping.fx(7): error: unknown type 'flaot4'",
         {"hull.Release()", "bigship1.Release()", "vertexBuffer#1.Release()",
          "declaration#1.Release()", "font.Release()", "device.Release()", "direct3D.Release()"}},
        {"no normal map",
         [] { fake::graphicsState().missingFiles = {"Content/Textures/floor_normal_map.dds"}; },
         failed + "Failed to load floor_normal_map.dds.",
         {"hull.Release()", "bigship1.Release()", "floor_height_map.Release()",
          "floor_color_map.Release()", "vertexBuffer#1.Release()", "declaration#1.Release()",
          "parallax_normal_mapping.Release()", "blinn_phong.Release()", "font.Release()",
          "device.Release()", "direct3D.Release()"}},
    };
    for (const Case& c : cases) {
        // Undoes the failure arranged by the previous case. The ship's mesh is put back before
        // arrange() runs, because the "no model" case works by clearing the meshes.
        fake::resetGraphics();
        fake::graphicsState().meshes[rendertest::shipPath] = rendertest::smallShip();
        // Without this, a case that showed no box could pass on text left by the one before.
        fake::windowState().lastMessageBoxText.clear();
        c.arrange();
        EXPECT_FALSE(initApplication()) << c.what;
        EXPECT_EQ(fake::windowState().lastMessageBoxText, c.box) << c.what;
        EXPECT_EQ(fake::windowState().lastMessageBoxCaption, "Error") << c.what;
        EXPECT_GE(fake::findCall("MessageBoxA(null, "), 0) << c.what;
        // This comes after the MessageBoxA check, which still needs the start-up's log.
        fake::clearCalls();
        shutdownApplication();
        EXPECT_EQ(releases(), c.released) << c.what;
        // The list of releases shows what was let go; this shows that nothing else stayed alive.
        EXPECT_EQ(fake::liveObjects(), std::vector<std::string>{}) << c.what;
    }
}

} // namespace
