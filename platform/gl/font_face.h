#pragma once
// The glyphs of one font face at one size, rasterised once into a coverage
// atlas (one byte per texel, top row first). Pure CPU work on FreeType; the
// face file is found per target (font_match_<target>.cpp: fontconfig on
// Linux, the fonts folder on Windows). The GL font (font.cpp) uploads the
// atlas and draws from it.
#include <cstdint>
#include <string>
#include <vector>

struct GlyphBox {
    int atlasX = 0, atlasY = 0; // top-left texel of the glyph in the atlas
    int width = 0, height = 0;  // texels
    int bearingX = 0;           // pen position to the glyph's left edge
    int bearingY = 0;           // baseline to the glyph's top edge (up is positive)
    int advance = 0;            // pen movement in pixels
};

inline constexpr int firstGlyph = 32; // space
inline constexpr int lastGlyph = 126; // '~'

struct FontFace {
    std::string file;         // the face file chosen (UTF-8)
    int ascent = 0;           // baseline below the line's top, pixels
    int lineHeight = 0;       // distance from one line to the next
    int averageCharWidth = 0; // for tab stops
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<std::uint8_t> atlas; // coverage, atlasWidth x atlasHeight
    GlyphBox glyphs[lastGlyph - firstGlyph + 1];
};

// The installed face file (a UTF-8 path) that best matches the name, weight
// (400 regular, 700 bold) and slant; empty when none is found.
std::string matchFontFile(const char* faceName, unsigned weight, bool italic);

// Rasterises printable ASCII. height < 0: the character (em) height in
// pixels; height > 0: the cell height (ascent + descent); 0: 16-pixel
// characters. False, with a reason, when the face cannot be read.
bool loadFontFace(const char* faceName, int height, unsigned weight, bool italic, FontFace& face,
                  std::string* error);
