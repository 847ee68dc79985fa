#pragma once
// Textures and their surfaces on OpenGL. The texture keeps a copy of every
// level in the form it was uploaded, so locks read and write memory and a lost
// context can be refilled.
#include "platform/gl/gl_device.h"

// How a texture's levels are stored in GL and in its copy.
struct GlTextureFormat {
    GLenum internalFormat = GL_RGBA8;
    GLenum format = GL_RGBA; // for uncompressed uploads
    GLenum type = GL_UNSIGNED_BYTE;
    bool compressed = false;
    std::uint32_t blockBytes = 0; // compressed: bytes per 4x4 block
    bool opaqueAlpha = false;     // alpha reads 1 (X8R8G8B8)
    bool bgra = false;            // uncompressed bytes are B, G, R, A (format is GL_RGBA)
};

struct GlTextureLevel {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
};

class GlTexture final : public IDirect3DTexture9 {
  public:
    GlTexture(GlDevice& device, const GlTextureFormat& format, std::vector<GlTextureLevel> levels);
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;

    bool valid() const { return name_ != 0; }
    GLuint name() const { return name_; }
    // Row pitch in bytes of a level (block rows for compressed formats).
    std::uint32_t pitch(UINT level) const;
    GlTextureLevel& level(UINT index) { return levels_[index]; }
    // Sends a level's copy to GL.
    void uploadLevel(UINT index);
    bool lockLevel(UINT index);
    void unlockLevel(UINT index);

  private:
    static void restore(GlManagedLink& link, GlDevice& device);
    void create();

    GlManagedLink link_;
    ULONG references_ = 1;
    GlDevice& device_;
    GlTextureFormat format_;
    std::vector<GlTextureLevel> levels_;
    std::vector<bool> locked_;
    GLuint name_ = 0;
};
