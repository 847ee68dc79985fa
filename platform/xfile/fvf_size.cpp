// D3DXGetFVFVertexSize: the bytes of one vertex of a flexible vertex format.
#include "platform/d3dx9.h"

namespace {

constexpr DWORD kPositionMask = 0x400E;
constexpr DWORD kXyz = 0x002;
constexpr DWORD kXyzRhw = 0x004;
constexpr DWORD kXyzB1 = 0x006;
constexpr DWORD kXyzB5 = 0x00E;
constexpr DWORD kXyzW = 0x4002;
constexpr DWORD kNormal = 0x010;
constexpr DWORD kPointSize = 0x020;
constexpr DWORD kDiffuse = 0x040;
constexpr DWORD kSpecular = 0x080;
constexpr DWORD kTextureFormatShift = 16; // two bits per set of texture coordinates

UINT positionBytes(DWORD fvf) {
    const DWORD position = fvf & kPositionMask;
    if (position == kXyz) {
        return 12;
    }
    if (position == kXyzRhw || position == kXyzW) {
        return 16;
    }
    if (position >= kXyzB1 && position <= kXyzB5) {
        return 12 + 4 * ((position - kXyzB1) / 2 + 1); // XYZ and one to five blend weights
    }
    return 0;
}

// Format bits 0: two floats, 1: three, 2: four, 3: one.
UINT textureCoordinateBytes(DWORD format) {
    constexpr UINT bytes[4] = {8, 12, 16, 4};
    return bytes[format & 3];
}

} // namespace

UINT D3DXGetFVFVertexSize(DWORD fvf) {
    UINT size = positionBytes(fvf);
    size += (fvf & kNormal) ? 12 : 0;
    size += (fvf & kPointSize) ? 4 : 0;
    size += (fvf & kDiffuse) ? 4 : 0;
    size += (fvf & kSpecular) ? 4 : 0;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD set = 0; set < sets && set < 8; ++set) {
        size += textureCoordinateBytes(fvf >> (kTextureFormatShift + 2 * set));
    }
    return size;
}
