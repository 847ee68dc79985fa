// The fake ID3DXBuffer: a block of bytes that the fake fills before handing it out.
#include "platform/fake/fake_object.h"

namespace fake {
namespace {

class Buffer final : public Object<ID3DXBuffer> {
  public:
    Buffer(std::string name, std::size_t size) : Object(std::move(name)), bytes_(size, 0) {}
    void* GetBufferPointer() override {
        record(name() + ".GetBufferPointer()");
        return bytes_.empty() ? nullptr : bytes_.data();
    }
    DWORD GetBufferSize() override {
        record(name() + ".GetBufferSize()");
        return static_cast<DWORD>(bytes_.size());
    }
    unsigned char* data() { return bytes_.data(); }

  private:
    std::vector<unsigned char> bytes_;
};

} // namespace

ID3DXBuffer* newBuffer(std::string name, std::size_t size, unsigned char** data) {
    auto* buffer = new Buffer(std::move(name), size);
    *data = buffer->data();
    return buffer;
}

} // namespace fake
