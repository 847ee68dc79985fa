// Loading the two effects; a compiler message is raised word for word.
#include "render/effects.h"

#include "platform/content_list.h"
#include "render/device.h"

#include <cstring>
#include <stdexcept>
#include <string>

ID3DXEffect* floorEffect = nullptr;
ID3DXEffect* modelEffect = nullptr;

namespace {

constexpr DWORD effectFlags = D3DXFX_NOT_CLONEABLE | D3DXSHADER_NO_PRESHADER;

// The buffer's text up to its terminating zero, never beyond its end.
std::string bufferText(ID3DXBuffer* buffer) {
    const auto* text = static_cast<const char*>(buffer->GetBufferPointer());
    if (text == nullptr) {
        return {};
    }
    return std::string(text, strnlen(text, buffer->GetBufferSize()));
}

} // namespace

bool loadEffect(ID3DXEffect*& effect, const char* path) {
    ID3DXBuffer* errors = nullptr;
    HRESULT result = D3DXCreateEffectFromFileA(device, path, nullptr, nullptr, effectFlags, nullptr,
                                               &effect, &errors);
    if (FAILED(result) && errors != nullptr) {
        std::string message = bufferText(errors);
        errors->Release();
        // An empty message would leave the box blank; the caller's own message says more.
        if (!message.empty()) {
            throw std::runtime_error(message);
        }
        return effect != nullptr;
    }
    if (errors != nullptr) {
        errors->Release(); // warnings are not shown
    }
    return effect != nullptr;
}

void loadEffects() {
    if (!loadEffect(floorEffect, content_list::floorEffect)) {
        throw std::runtime_error("Failed to load parallax_normal_mapping.fx.");
    }
    if (!loadEffect(modelEffect, content_list::modelEffect)) {
        throw std::runtime_error("Failed to load blinn_phong.fx.");
    }
}
