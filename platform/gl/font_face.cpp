/*
 * Finds a face file, reads it into memory and renders printable ASCII with FreeType into one
 * coverage atlas. loadFontFace runs the steps in order; the pixel size must be set before the
 * metrics and glyphs are read, since both depend on it. The results are copied into the FontFace,
 * so nothing of FreeType outlives the load. A failure returns false, with a reason if the caller
 * passed a string for it, and may leave the face partly filled.
 */
#include "platform/gl/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr int defaultPixelHeight = 16;
constexpr int maxPixelHeight = 512; // larger requests are refused, not rasterised
constexpr int atlasWidthPixels = 512;
constexpr int padding = 1; // texels between glyphs, so sampling never bleeds

// Owns a FreeType library, the face file's bytes and the face read from them
// for the duration of one load.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<unsigned char> bytes;
    // The face belongs to the library, so it goes first. FreeType reads from bytes without copying
    // them; as a member, bytes is destroyed only after this body has run.
    ~FreeTypeFace() {
        if (face) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

// The face file is read here rather than by FreeType, which opens files by
// their narrow name: a UTF-8 path opens on every system through fs::path.
bool readFaceFile(const std::string& utf8Path, std::vector<unsigned char>& bytes) {
    std::ifstream in(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())),
                     std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && !bytes.empty();
}

bool openFace(const std::string& utf8Path, FreeTypeFace& ft) {
    return readFaceFile(utf8Path, ft.bytes) && FT_Init_FreeType(&ft.library) == 0 &&
           FT_New_Memory_Face(ft.library, ft.bytes.data(), static_cast<FT_Long>(ft.bytes.size()), 0,
                              &ft.face) == 0;
}

int roundedPixels(FT_Pos value26dot6) {
    return static_cast<int>((value26dot6 + 32) >> 6);
}

bool setPixelSize(FT_Face face, int height) {
    if (height > 0) {
        // A positive height is the whole cell, ascent plus descent.
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
        // The shift turns pixels into 64ths, so 20 becomes 1280. The width stays 0, which makes it
        // follow the height's scale.
        request.height = static_cast<FT_Long>(height) << 6;
        return FT_Request_Size(face, &request) == 0;
    }
    // A negative height is the em size itself: -24 asks for 24 pixels.
    const int em = height < 0 ? -height : defaultPixelHeight;
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0;
}

int averageCharWidth(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The table's width is in font units and x_scale turns it into 64ths of a pixel: 904 units of
    // a 2048-unit em at 16 pixels give 452, which rounds to 7.
    if (os2 != nullptr && os2->xAvgCharWidth > 0) {
        return std::max(1,
                        roundedPixels(FT_MulFix(os2->xAvgCharWidth, face->size->metrics.x_scale)));
    }
    if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0) {
        return std::max(1, roundedPixels(face->glyph->advance.x));
    }
    return 1;
}

// Places a glyph's bitmap on the current shelf of the atlas, opening a new
// shelf when the row is full, and copies its coverage.
struct ShelfPacker {
    int x = padding, y = padding, shelfHeight = 0;

    void place(const FT_Bitmap& bitmap, GlyphBox& box, std::vector<std::uint8_t>& atlas) {
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        // At x 505 a glyph 6 wide just fits, as 505 + 6 + 1 is 512; one 7 wide opens a new shelf.
        if (x + w + padding > atlasWidthPixels) {
            x = padding;
            y += shelfHeight + padding;
            shelfHeight = 0;
        }
        box.atlasX = x;
        box.atlasY = y;
        box.width = w;
        box.height = h;
        // The atlas grows only downwards in whole rows, so the glyphs already placed keep their
        // positions when it is resized.
        const std::size_t needed = static_cast<std::size_t>(y + h + padding) * atlasWidthPixels;
        if (atlas.size() < needed) {
            atlas.resize(needed, 0);
        }
        for (int row = 0; row < h; ++row) {
            // The pitch is the distance between rows and may differ from the width, so the rows
            // are copied one at a time.
            const unsigned char* source =
                bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            std::memcpy(&atlas[static_cast<std::size_t>(y + row) * atlasWidthPixels + x], source,
                        static_cast<std::size_t>(w));
        }
        x += w + padding;
        shelfHeight = std::max(shelfHeight, h);
    }
};

bool rasteriseGlyphs(FT_Face face, FontFace& out, std::string* error) {
    ShelfPacker packer;
    // Starting with two zeroed rows means the atlas is never empty, even if no glyph has pixels.
    out.atlas.assign(static_cast<std::size_t>(atlasWidthPixels) * (padding + 1), 0);
    for (int c = firstGlyph; c <= lastGlyph; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) {
            if (error) {
                *error = "cannot render character " + std::to_string(c);
            }
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        GlyphBox& box = out.glyphs[c - firstGlyph];
        // A bitmap in another format is not copied; its box keeps a zero size, so the font draws
        // nothing for it but still advances.
        if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            packer.place(slot->bitmap, box, out.atlas);
        }
        box.bearingX = slot->bitmap_left;
        box.bearingY = slot->bitmap_top;
        box.advance = roundedPixels(slot->advance.x);
    }
    out.atlasWidth = atlasWidthPixels;
    out.atlasHeight = static_cast<int>(out.atlas.size() / atlasWidthPixels);
    return true;
}

} // namespace

bool loadFontFace(const char* faceName, int height, unsigned weight, bool italic, FontFace& face,
                  std::string* error) {
    if (height > maxPixelHeight || height < -maxPixelHeight) {
        if (error) {
            *error = "font height out of range";
        }
        return false;
    }
    face.file = matchFontFile(faceName, weight, italic);
    if (face.file.empty()) {
        if (error) {
            *error = "no installed font matches the face name";
        }
        return false;
    }
    FreeTypeFace ft;
    // The size is set only once the face is open, as the second test is skipped when the first
    // fails.
    if (!openFace(face.file, ft) || !setPixelSize(ft.face, height)) {
        if (error) {
            *error = "cannot open font file " + face.file;
        }
        return false;
    }
    const FT_Size_Metrics& metrics = ft.face->size->metrics;
    face.ascent = roundedPixels(metrics.ascender);
    // At least one pixel, so that each line break moves the text down.
    face.lineHeight = std::max(1, roundedPixels(metrics.height));
    face.averageCharWidth = averageCharWidth(ft.face);
    return rasteriseGlyphs(ft.face, face, error);
}
