// ID3DXBuffer: a block of bytes the layer hands out (compiler messages, materials).
#include "platform/d3dx9.h"
#include "platform/gl/gl_device.h"

#include <cstring>

namespace {

// Owns a copy of the given bytes, so the caller's block may go once createDataBuffer returns; the
// buffer starts with one reference and deletes itself at the last Release.
class GlDataBuffer final : public ID3DXBuffer {
  public:
    // Null data with a nonzero size gives a zero-filled block for the caller to write into.
    GlDataBuffer(const void* data, std::size_t bytes) : bytes_(bytes) {
        if (bytes > 0 && data != nullptr) {
            std::memcpy(bytes_.data(), data, bytes);
        }
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    void* GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

  private:
    ULONG references_ = 1;
    std::vector<std::uint8_t> bytes_;
};

} // namespace

ID3DXBuffer* createDataBuffer(const void* data, std::size_t bytes) {
    return new GlDataBuffer(data, bytes);
}
