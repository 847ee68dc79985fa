// The recording fake itself: scripted results with skip and repeat counts,
// and the misuse it reports, since the other tests lean on both.
#include "platform/fake/call_log.h"
#include "platform/fake/fake_graphics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Scripts, recorded misuse and live objects belong to the fake as a whole, not to a test, so the
// reset runs on both sides of each test. These tests provoke misuse on purpose, and nothing of it
// may reach the next one.
class FakeGraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override { fake::resetGraphics(); }
    void TearDown() override { fake::resetGraphics(); }
};

TEST_F(FakeGraphicsTest, ScriptsSkipThenFailForTheirCount) {
    // The repeat count comes before the skip count: 2 failures after 1 skipped call. Calls 1 to 5
    // therefore give S_OK, E_FAIL, E_FAIL, S_OK, S_OK.
    fake::scriptResult("BeginScene", E_FAIL, 2, 1);
    std::vector<HRESULT> results;
    for (int i = 0; i < 5; ++i) {
        results.push_back(fake::scriptedResult("device", "BeginScene", S_OK));
    }
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, E_FAIL, E_FAIL, S_OK, S_OK}));
    fake::scriptResult("device.Reset", E_OUTOFMEMORY);
    fake::scriptResult("Reset", E_FAIL);
    // The bare "Reset" was scripted later, yet the entry with the object's name still wins.
    // "other" has no entry of its own and falls back to the bare one.
    EXPECT_EQ(fake::scriptedResult("device", "Reset", S_OK),
              E_OUTOFMEMORY); // the object's own wins
    EXPECT_EQ(fake::scriptedResult("other", "Reset", S_OK), E_FAIL);
}

TEST_F(FakeGraphicsTest, ReportsWritesPastALockedBuffer) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), D3D_OK);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* memory = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &memory, 0), D3D_OK);
    // One byte more than the 16 asked for, on purpose. The fake must keep writable room behind the
    // buffer so that it can notice this byte at all.
    std::memset(memory, 1, 17);
    buffer->Unlock();
    EXPECT_EQ(fake::misuse(), std::vector<std::string>{"vertexBuffer#1 written past its end"});
    // The extra byte is reported but is not part of the contents, which stay at 16 bytes.
    EXPECT_EQ(fake::vertexBufferBytes(buffer), std::vector<unsigned char>(16, 1));
    buffer->Release();
    // No BeginScene came before this. The earlier entry stays in the list, so the new one is
    // looked up at its back.
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    EXPECT_EQ(fake::misuse().back(), "DrawPrimitive outside a scene");
    device->Release();
    d3d->Release();
    EXPECT_EQ(fake::liveObjects(), std::vector<std::string>{});
}

TEST_F(FakeGraphicsTest, ReportsAResetWhileAnEffectHoldsDeviceState) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), D3D_OK);
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(
        D3DXCreateEffectFromFileA(device, "a.fx", nullptr, nullptr, 0, nullptr, &effect, nullptr),
        D3D_OK);
    device->Reset(&parameters);
    EXPECT_EQ(fake::misuse().size(), 1u);
    // The list only grows here, so a count that stays at 1 after the second Reset shows that
    // OnLostDevice made that Reset acceptable.
    effect->OnLostDevice();
    device->Reset(&parameters);
    EXPECT_EQ(fake::misuse().size(), 1u);
    effect->Release();
    device->Release();
    d3d->Release();
}

} // namespace
