// D3DXGetFVFVertexSize: the bytes of one vertex of a flexible vertex format.
#include "platform/d3dx9.h"

namespace {

constexpr DWORD positionMask = 0x400E;
constexpr DWORD xyz = 0x002;
constexpr DWORD xyzRhw = 0x004;
constexpr DWORD xyzB1 = 0x006;
constexpr DWORD xyzB5 = 0x00E;
constexpr DWORD xyzW = 0x4002;
constexpr DWORD normal = 0x010;
constexpr DWORD pointSize = 0x020;
constexpr DWORD diffuse = 0x040;
constexpr DWORD specular = 0x080;
constexpr DWORD textureFormatShift = 16; // two bits per set of texture coordinates

UINT positionBytes(DWORD fvf) {
    const DWORD position = fvf & positionMask;
    if (position == xyz) {
        return 12;
    }
    if (position == xyzRhw || position == xyzW) {
        return 16;
    }
    if (position >= xyzB1 && position <= xyzB5) {
        return 12 + 4 * ((position - xyzB1) / 2 + 1); // XYZ and one to five blend weights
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
    size += (fvf & normal) ? 12 : 0;
    size += (fvf & pointSize) ? 4 : 0;
    size += (fvf & diffuse) ? 4 : 0;
    size += (fvf & specular) ? 4 : 0;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD set = 0; set < sets && set < 8; ++set) {
        size += textureCoordinateBytes(fvf >> (textureFormatShift + 2 * set));
    }
    return size;
}
