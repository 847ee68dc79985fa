#include "platform/d3dx9.h"

#include <gtest/gtest.h>

namespace {

TEST(FvfVertexSize, SumsTheElementsOfTheFormat) {
    constexpr DWORD kXyzRhw = 0x004, kXyzB2 = 0x008, kXyzB5 = 0x00E, kXyzW = 0x4002;
    constexpr DWORD kSpecular = 0x080, kPointSize = 0x020;
    constexpr DWORD kTex2 = 0x200, kTex8 = 0x800;
    constexpr DWORD kSet0Float3 = 1u << 16, kSet1Float1 = 3u << 18, kSet1Float4 = 2u << 18;
    const struct {
        DWORD fvf;
        UINT bytes;
    } cases[] = {
        {0, 0},
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZ | D3DFVF_NORMAL, 24},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
        {D3DFVF_XYZ | D3DFVF_TEX1, 20},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | kSpecular | kPointSize, 24},
        {kXyzRhw | D3DFVF_DIFFUSE, 20},
        {kXyzW, 16},
        {kXyzB2, 20},
        {kXyzB5, 32},
        {D3DFVF_XYZ | kTex2 | kSet0Float3 | kSet1Float1, 12 + 12 + 4},
        {D3DFVF_XYZ | kTex2 | kSet1Float4, 12 + 8 + 16},
        {D3DFVF_XYZ | kTex8, 12 + 8 * 8},
        {D3DFVF_XYZ | D3DFVF_TEXCOUNT_MASK, 12 + 8 * 8}, // more than eight sets counts eight
    };
    for (const auto& c : cases) {
        EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.bytes) << std::hex << c.fvf;
    }
}

} // namespace
