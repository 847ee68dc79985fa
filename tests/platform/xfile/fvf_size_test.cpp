/*
 * Checks D3DXGetFVFVertexSize against a table of vertex formats and their sizes in bytes, from an
 * empty format to one that asks for too many texture sets.
 */
#include "platform/d3dx9.h"

#include <gtest/gtest.h>

namespace {

TEST(FvfVertexSize, SumsTheElementsOfTheFormat) {
    constexpr DWORD xyzRhw = 0x004, xyzB2 = 0x008, xyzB5 = 0x00E, xyzW = 0x4002;
    constexpr DWORD specular = 0x080, pointSize = 0x020;
    constexpr DWORD tex2 = 0x200, tex8 = 0x800;
    // Two bits per texture coordinate set, from bit 16 up, choose its width: 0 means two floats, 1
    // three, 2 four and 3 one. Set 1 is therefore shifted by 18.
    constexpr DWORD set0Float3 = 1u << 16, set1Float1 = 3u << 18, set1Float4 = 2u << 18;
    const struct {
        DWORD fvf;
        UINT bytes;
    } cases[] = {
        {0, 0},
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZ | D3DFVF_NORMAL, 24},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
        {D3DFVF_XYZ | D3DFVF_TEX1, 20},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | specular | pointSize, 24},
        {xyzRhw | D3DFVF_DIFFUSE, 20},
        {xyzW, 16},
        {xyzB2, 20},
        {xyzB5, 32},
        {D3DFVF_XYZ | tex2 | set0Float3 | set1Float1, 12 + 12 + 4},
        {D3DFVF_XYZ | tex2 | set1Float4, 12 + 8 + 16},
        {D3DFVF_XYZ | tex8, 12 + 8 * 8},
        {D3DFVF_XYZ | D3DFVF_TEXCOUNT_MASK, 12 + 8 * 8}, // more than eight sets counts eight
    };
    for (const auto& c : cases) {
        EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.bytes) << std::hex << c.fvf;
    }
}

} // namespace
