// The font on a real device: what DrawTextA puts into the back buffer, and
// which face fontconfig gives for the names the program asks for.
#include "gl_test_support.h"
#include "platform/gl/font_face.h"

#include <cctype>
#include <string>

namespace {

// The fixture makes a 160 by 120 windowed device for each test that uses it, draws text through an
// ID3DXFont between BeginScene and EndScene, and reads the back buffer into memory. Most checks
// then work on the bounding box of the lit pixels, not on exact glyph shapes, so they hold for
// different fonts. The face lookup test needs no device and calls matchFontFile directly.
constexpr D3DCOLOR yellowText = 0xFFFFFF00;

class FontTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // createDevice would run on a half-made fixture.
        if (HasFatalFailure()) {
            return;
        }
        createDevice(windowedParameters(160, 120));
    }

    // A negative height asks for the character height in pixels, without the internal leading. The
    // creation check is non-fatal because ASSERT macros cannot be used in a function that returns
    // a value.
    ID3DXFont* makeFont(INT height = -10, UINT weight = FW_BOLD, const char* face = "Arial") {
        ID3DXFont* font = nullptr;
        EXPECT_EQ(D3DXCreateFontA(device_, height, 0, weight, 1, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, face, &font),
                  D3D_OK);
        return keep(font);
    }

    // Clears to black, draws the text in yellow, and reads the result back.
    void drawText(ID3DXFont* font, const char* text, RECT rect, DWORD format = DT_EXPANDTABS) {
        clear(0);
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        // A count of -1 takes the text up to its terminator. DrawTextA returns the height of the
        // text, so zero means failure.
        EXPECT_GT(font->DrawTextA(nullptr, text, -1, &rect, format, yellowText), 0);
        ASSERT_EQ(device_->EndScene(), D3D_OK);
        readBack();
    }

    // The threshold drops the faintest antialiased edges. Blue is not looked at, which suits
    // yellow text.
    bool lit(int x, int y) const { return pixel(x, y).r > 60 || pixel(x, y).g > 60; }

    // The lit pixels' bounding box, or an empty box when nothing is lit.
    RECT litBox(const RECT& within) const {
        // The box starts inside out, so the first lit pixel sets all four sides. If none is lit,
        // left stays at within.right, which is why tests assert left < right before they use a
        // box. Right and bottom are exclusive: a single pixel at x = 12 gives left 12 and right
        // 13.
        RECT box{within.right, within.bottom, within.left, within.top};
        for (int y = within.top; y < within.bottom; ++y) {
            for (int x = within.left; x < within.right; ++x) {
                if (lit(x, y)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        }
        return box;
    }

    RECT whole() const { return {0, 0, width_, height_}; }
};

TEST(FontMatch, ArialBoldIsARealFace) {
    const std::string file = matchFontFile("Arial", FW_BOLD, false);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::ifstream(file).good()) << file;
    std::string lower = file;
    for (char& c : lower) {
        // The cast to unsigned char matters because std::tolower is undefined for negative values,
        // which a plain char in a path can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Another font may stand in for Arial under any file name, so the check for "bold" is made
    // only on a Liberation file.
    if (lower.find("liberation") == std::string::npos) {
        GTEST_SKIP() << "Liberation fonts not installed; matched " << file;
    }
    EXPECT_NE(lower.find("bold"), std::string::npos) << file;
}

TEST_F(FontTest, TextIsDrawnInItsColourInsideTheRectangleOnly) {
    ID3DXFont* font = makeFont();
    const RECT rect{4, 2, 160, 120};
    drawText(font, "FPS: 60", rect);
    const RECT box = litBox(whole());
    ASSERT_LT(box.left, box.right) << "nothing was drawn";
    EXPECT_GE(box.left, rect.left);
    EXPECT_GE(box.top, rect.top);
    EXPECT_LT(box.bottom, 20) << "one line of 8-point text";
    bool sawYellow = false;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const Rgba p = pixel(x, y);
            EXPECT_LE(p.b, 2) << "the text colour has no blue";
            sawYellow = sawYellow || (p.r > 240 && p.g > 240);
        }
    }
    EXPECT_TRUE(sawYellow) << "solid glyph strokes take the full colour";
    savePng("font_status_line");
}

// The rectangle is 30 by 8 pixels, smaller than one line of the 16-pixel font, so the text
// overflows it both to the right and below.
TEST_F(FontTest, TextOutsideTheRectangleIsClipped) {
    ID3DXFont* font = makeFont(-16);
    const RECT rect{10, 10, 40, 18};
    drawText(font, "WWWWWWWWWWWW\nWWWWWWWW", rect);
    const RECT box = litBox(whole());
    ASSERT_LT(box.left, box.right);
    EXPECT_GE(box.left, rect.left);
    EXPECT_GE(box.top, rect.top);
    EXPECT_LE(box.right, rect.right);
    EXPECT_LE(box.bottom, rect.bottom);
}

TEST_F(FontTest, LineFeedsStartLowerAtTheLeftEdgeAndTabsReachTheNextStop) {
    ID3DXFont* font = makeFont();
    drawText(font, "I\nI", RECT{20, 10, 160, 120});
    const RECT first = litBox({0, 0, 160, 20});
    const RECT second = litBox({0, 20, 160, 40});
    ASSERT_LT(first.left, first.right);
    ASSERT_LT(second.left, second.right) << "the second line must start below the first";
    EXPECT_EQ(first.left, second.left);
    EXPECT_GE(second.top - first.top, 10);

    drawText(font, "I\tI", RECT{0, 0, 160, 120});
    const RECT tabbed = litBox(whole());
    drawText(font, "I I", RECT{0, 0, 160, 120});
    const RECT spaced = litBox(whole());
    // Both strings end in the same glyph, so the difference of the right edges is the difference
    // between the tab's advance and the space's.
    EXPECT_GT(tabbed.right - spaced.right, 10) << "a tab stop lies well beyond one space";
}

TEST_F(FontTest, AlphaScalesTheCoverage) {
    ID3DXFont* font = makeFont(-16);
    RECT rect{0, 0, 160, 120};
    clear(0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // Alpha 0x80 is 128 of 255, so a fully covered white pixel over black comes out near 128,
    // inside the 100 to 150 window. drawText is not used because it fixes the colour to yellow.
    font->DrawTextA(nullptr, "M", -1, &rect, 0, 0x80FFFFFF);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    readBack();
    int brightest = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            brightest = std::max(brightest, pixel(x, y).r);
        }
    }
    EXPECT_GT(brightest, 100);
    EXPECT_LT(brightest, 150) << "half alpha over black gives half brightness";
}

TEST_F(FontTest, DrawingSurvivesAResetAndFailsCleanlyOnBadArguments) {
    ID3DXFont* font = makeFont();
    EXPECT_EQ(font->OnLostDevice(), D3D_OK);
    ASSERT_EQ(device_->Reset(&parameters_), D3D_OK);
    EXPECT_EQ(font->OnResetDevice(), D3D_OK);
    drawText(font, "after reset", RECT{0, 0, 160, 120});
    const RECT box = litBox(whole());
    EXPECT_LT(box.left, box.right);
    EXPECT_EQ(font->DrawTextA(nullptr, nullptr, -1, nullptr, 0, yellowText), 0);

    // The pointer starts as a non-null dummy, so the null check below proves that the failing call
    // wrote to it.
    ID3DXFont* none = reinterpret_cast<ID3DXFont*>(1);
    EXPECT_LT(D3DXCreateFontA(nullptr, -10, 0, FW_BOLD, 1, FALSE, 0, 0, 0, 0, "Arial", &none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_LT(D3DXCreateFontA(device_, -100000, 0, FW_BOLD, 1, FALSE, 0, 0, 0, 0, "Arial", &none),
              0);
}

} // namespace
