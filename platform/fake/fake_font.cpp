// The fake ID3DXFont: keeps its creation arguments and the last text drawn.
#include "platform/fake/fake_object.h"

namespace fake {
namespace {

// Kept outside the Font object, so a test can still read the arguments after the font is released.
FontCreation& creationRecord() {
    static FontCreation record;
    return record;
}

DrawnText& drawnRecord() {
    static DrawnText record;
    return record;
}

class Font final : public Object<ID3DXFont> {
  public:
    // Fonts share the log name "font", so two alive at once cannot be told apart in the log.
    Font() : Object("font") { registerLossFlag(&lost_); }
    ~Font() override { unregisterLossFlag(&lost_); }

    // Draws nothing: it logs the call, stores the text and returns a made-up height. The log line
    // carries the length of the text, and the text itself is found through lastDrawnText().
    INT DrawTextA(ID3DXSprite* sprite, const char* string, INT count, RECT* rect, DWORD format,
                  D3DCOLOR color) override {
        // A negative count means the string ends at its zero. Otherwise exactly count bytes are
        // taken, so the caller must have that many.
        std::string drawn = string == nullptr ? ""
                            : count < 0       ? std::string(string)
                                        : std::string(string, static_cast<std::size_t>(count));
        record(name() + ".DrawTextA(" + (sprite ? "sprite" : "null") + ", " +
               std::to_string(drawn.size()) + " chars, " + std::to_string(count) + ", " +
               text(rect) + ", " + hex(format) + ", " + hex(color) + ")");
        HRESULT result = scriptedResult(name(), "DrawTextA", D3D_OK);
        // Stored even if the call is scripted to fail. A null rect is recorded as all zeros and
        // shows as "null" in the log alone.
        drawnRecord() = DrawnText{drawn, count, rect ? *rect : RECT{}, format, color, true};
        if (FAILED(result) || string == nullptr) {
            return 0;
        }
        // Ten units per line, and each line feed adds a line: "a\nb" gives 20, and an empty string
        // gives 10.
        int lines = 1;
        for (char c : drawn) {
            lines += c == '\n' ? 1 : 0;
        }
        return lines * 10;
    }
    HRESULT OnLostDevice() override {
        lost_ = true;
        return call("OnLostDevice", "");
    }
    HRESULT OnResetDevice() override {
        HRESULT result = call("OnResetDevice", "");
        // As with effects, a failed reset leaves the font marked as lost.
        if (SUCCEEDED(result)) {
            lost_ = false;
        }
        return result;
    }

  private:
    bool lost_ = false;
};

} // namespace

const FontCreation& lastFontCreation() {
    return creationRecord();
}

const DrawnText& lastDrawnText() {
    return drawnRecord();
}

// Puts drawn back to false, which is how a test tells "nothing drawn" from an empty text.
void resetFontRecords() {
    creationRecord() = FontCreation{};
    drawnRecord() = DrawnText{};
}

} // namespace fake

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                        UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                        DWORD quality, DWORD pitchAndFamily, const char* faceName,
                        ID3DXFont** font) {
    fake::record("D3DXCreateFontA(" + std::to_string(height) + ", " + std::to_string(width) + ", " +
                 std::to_string(weight) + ", " + std::to_string(mipLevels) + ", " +
                 std::to_string(italic) + ", " + std::to_string(charSet) + ", " +
                 std::to_string(outputPrecision) + ", " + std::to_string(quality) + ", " +
                 std::to_string(pitchAndFamily) + ", " + fake::text(faceName) + ")");
    HRESULT result = fake::scriptedResult("", "D3DXCreateFontA", D3D_OK);
    if (device == nullptr || font == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *font = nullptr;
    // The values are positional and must follow the field order of FontCreation. They are stored
    // even when creation is scripted to fail, but not when device or font is null. A null face
    // name is stored as the text "null".
    fake::creationRecord() =
        fake::FontCreation{height,  width,           weight,  mipLevels,      italic,
                           charSet, outputPrecision, quality, pitchAndFamily, fake::text(faceName)};
    if (SUCCEEDED(result)) {
        *font = new fake::Font();
    }
    return result;
}
