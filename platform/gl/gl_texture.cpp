// Textures, their surfaces, and the two ways the program makes them:
// D3DXCreateTexture (empty, filled through LockRect) and
// D3DXCreateTextureFromFileA (decoded by platform/image, then uploaded).
#include "platform/gl/gl_texture.h"
#include "platform/d3dx9.h"
#include "platform/gl/gl_target.h"
#include "platform/image/image.h"
#include "platform/sdl/content_files.h"

namespace {

// A counted view of one texture level. It holds no pixels: LockRect hands out a pointer into the
// texture's own bytes, and UnlockRect makes the texture upload that level again.
class GlSurface final : public IDirect3DSurface9 {
  public:
    // The reference keeps the texture alive as long as the surface, so the texture_ reference
    // stays valid after the program releases its texture.
    GlSurface(GlTexture& texture, UINT level) : texture_(texture), level_(level) {
        texture_.AddRef();
    }
    ~GlSurface() {
        // A surface dropped while locked still ends its lock, or the level could never be locked
        // again. This comes before the Release below, which may destroy the texture.
        if (locked_) {
            texture_.unlockLevel(level_);
        }
        texture_.Release();
    }
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
        // Two locks are checked: locked_ stops this surface from locking twice, and lockLevel
        // further down stops another surface of the same level.
        if (locked == nullptr || locked_) {
            return D3DERR_INVALIDCALL;
        }
        GlTextureLevel& level = texture_.level(level_);
        const std::uint32_t pitch = texture_.pitch(level_);
        std::size_t offset = 0;
        if (rect != nullptr) {
            // The signed tests come first: with left and top at least 0 and each smaller than
            // right and bottom, the casts to unsigned cannot wrap. Empty rectangles are refused.
            const bool inside = rect->left >= 0 && rect->top >= 0 && rect->left < rect->right &&
                                rect->top < rect->bottom &&
                                static_cast<std::uint32_t>(rect->right) <= level.width &&
                                static_cast<std::uint32_t>(rect->bottom) <= level.height;
            if (!inside) {
                return D3DERR_INVALIDCALL;
            }
            const std::size_t pixelBytes =
                level.bytes.size() / (static_cast<std::size_t>(level.height) * level.width);
            // For a 256 by 256 level of 4-byte texels the pitch is 1024, so a rectangle at left
            // 10, top 2 starts at 2 * 1024 + 10 * 4 = 2088.
            offset = static_cast<std::size_t>(rect->top) * pitch + rect->left * pixelBytes;
        }
        if (!texture_.lockLevel(level_)) {
            return D3DERR_INVALIDCALL;
        }
        locked_ = true;
        locked->Pitch = static_cast<INT>(pitch);
        locked->pBits = level.bytes.data() + offset;
        return D3D_OK;
    }

    HRESULT UnlockRect() override {
        // Only the surface that took the lock can end it; another surface of the same level has
        // its own flag and gets an error.
        if (!locked_) {
            return D3DERR_INVALIDCALL;
        }
        locked_ = false;
        texture_.unlockLevel(level_);
        return D3D_OK;
    }

  private:
    ULONG references_ = 1;
    GlTexture& texture_;
    UINT level_;
    bool locked_ = false;
};

// Whether the context samples a block-compressed format as it is stored.
bool contextSamples(ImageFormat format, bool srgb, const GlFeatures& features) {
    switch (format) {
    case ImageFormat::Bc1:
    case ImageFormat::Bc2:
    case ImageFormat::Bc3:
        // sRGB data in these formats needs a second extension; without it the image counts as
        // unsampled even where plain BC1 to BC3 work.
        return features.s3tc && (!srgb || features.s3tcSrgb);
    case ImageFormat::Bc4:
    case ImageFormat::Bc4Signed:
    case ImageFormat::Bc5:
    case ImageFormat::Bc5Signed:
        return features.rgtc;
    case ImageFormat::Bc6hUnsigned:
    case ImageFormat::Bc6hSigned:
    case ImageFormat::Bc7:
        return features.bptc;
    // Not block-compressed, so there is nothing to sample as stored; chooseFormat asks only about
    // compressed formats.
    case ImageFormat::Rgba8:
    case ImageFormat::Rgba8Signed:
        return false;
    }
    return false;
}

// Converts BC1 to BC5 levels to (signed) RGBA8 where the context cannot sample them.
bool decodeLevels(DecodedImage& image) {
    for (ImageLevel& level : image.levels) {
        std::vector<uint8_t> rgba;
        // A failure midway leaves earlier levels already decoded under the old format, so the
        // caller must drop the image, as chooseFormat's caller does.
        if (!decodeBlocksToRgba8(image.format, level.width, level.height, level.data.data(),
                                 level.data.size(), rgba)) {
            return false;
        }
        level.data = std::move(rgba);
    }
    // Changed only after the loop, because each level is decoded by the original format.
    image.format = decodedFormat(image.format);
    return true;
}

// Picks the GL form of a decoded image; false when the context cannot show it.
bool chooseFormat(DecodedImage& image, const GlFeatures& features, GlTextureFormat* out) {
    // Decoding is the fallback, tried only when the context cannot sample the blocks. It changes
    // image.format, so a decoded image goes on into one of the two RGBA8 branches below.
    if (isBlockCompressed(image.format) && !contextSamples(image.format, image.srgb, features) &&
        (!canDecodeBlocks(image.format) || !decodeLevels(image))) {
        return false;
    }
    if (image.format == ImageFormat::Rgba8) {
        *out = GlTextureFormat{image.srgb ? GLenum(GL_SRGB8_ALPHA8) : GLenum(GL_RGBA8), GL_RGBA,
                               GL_UNSIGNED_BYTE};
        return true;
    }
    if (image.format == ImageFormat::Rgba8Signed) {
        *out = GlTextureFormat{GL_RGBA8_SNORM, GL_RGBA, GL_BYTE};
        return true;
    }
    out->internalFormat = compressedTextureFormat(image.format, image.srgb);
    out->compressed = true;
    out->blockBytes = blockBytes(image.format);
    return true;
}

// Moves the bytes out, leaving the image's levels empty; call it after everything else that reads
// them.
std::vector<GlTextureLevel> levelsOf(DecodedImage& image) {
    std::vector<GlTextureLevel> levels;
    levels.reserve(image.levels.size());
    for (ImageLevel& l : image.levels) {
        levels.push_back({l.width, l.height, std::move(l.data)});
    }
    return levels;
}

// Stops at 1, so the short side of a mip chain never reaches 0: 5 gives 2, then 1, then 1.
std::uint32_t halve(std::uint32_t v) {
    return v > 1 ? v / 2 : 1;
}

} // namespace

// locked_ is sized from levels_, not from the parameter, which has been moved from by then. The
// constructor cannot report a failed upload, so callers test valid() afterwards.
GlTexture::GlTexture(GlDevice& device, const GlTextureFormat& format,
                     std::vector<GlTextureLevel> levels)
    : device_(device), format_(format), levels_(std::move(levels)), locked_(levels_.size(), false) {
    interfaceOf(device_)->AddRef();
    // The link lets the device call back into this texture to build its GL object again from
    // levels_.
    link_.restore = &GlTexture::restore;
    link_.owner = this;
    create();
    registerManaged(device_, link_);
}

// The device reference goes last, since the two calls before it still use the device.
GlTexture::~GlTexture() {
    unregisterManaged(device_, link_);
    deleteGlTexture(device_, name_);
    interfaceOf(device_)->Release();
}

ULONG GlTexture::Release() {
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

void GlTexture::restore(GlManagedLink& link, GlDevice&) {
    static_cast<GlTexture*>(link.owner)->create();
}

// Builds the GL texture from the bytes kept in levels_, at construction and again on restore. It
// forgets an earlier name without deleting it, so that name must already be gone when restore
// runs.
void GlTexture::create() {
    name_ = 0;
    if (levels_.empty() || !makeCurrent(device_)) {
        return;
    }
    // Empties old errors out of the queue, so the check at the end sees only what this upload
    // caused.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLuint name = genGlName(GlObjectKind::Texture);
    bindTexture(device_, uploadTextureUnit, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000, and a chain that stops short of 1 by 1 would then be
    // incomplete. Three levels give 2 here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_.size() - 1));
    if (format_.opaqueAlpha) {
        setOpaqueAlphaState();
    }
    // Must be set before the loop, as uploadLevel does nothing while name_ is 0.
    name_ = name;
    for (UINT i = 0; i < levels_.size(); ++i) {
        uploadLevel(i);
    }
    // One failed level discards the whole texture, so name_ is either 0 or a fully uploaded
    // texture.
    if (glGetError() != GL_NO_ERROR) {
        deleteGlTexture(device_, name);
        name_ = 0;
    }
}

// Sends the whole level, even if only a rectangle was locked. When the context cannot be made
// current the upload is skipped, but the bytes stay in levels_.
void GlTexture::uploadLevel(UINT index) {
    if (name_ == 0 || !makeCurrent(device_)) {
        return;
    }
    const GlTextureLevel& l = levels_[index];
    captureTextureChanged(name_);
    bindTexture(device_, uploadTextureUnit, name_);
    const auto w = static_cast<GLsizei>(l.width), h = static_cast<GLsizei>(l.height);
    if (format_.compressed) {
        glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), format_.internalFormat, w,
                               h, 0, static_cast<GLsizei>(l.bytes.size()), l.bytes.data());
    } else {
        uploadTextureLevel(static_cast<GLint>(index), static_cast<GLint>(format_.internalFormat), w,
                           h, format_.format, format_.type, format_.bgra, format_.opaqueAlpha,
                           l.bytes.data());
    }
}

// For compressed formats this is the distance between rows of blocks, with partial blocks rounded
// up: a width of 10 with 8-byte blocks gives (10 + 3) / 4 = 3 blocks, 24 bytes.
std::uint32_t GlTexture::pitch(UINT index) const {
    const GlTextureLevel& l = levels_[index];
    if (format_.compressed) {
        return ((l.width + 3) / 4) * format_.blockBytes;
    }
    return l.height == 0 ? 0 : static_cast<std::uint32_t>(l.bytes.size() / l.height);
}

bool GlTexture::lockLevel(UINT index) {
    if (locked_[index]) {
        return false;
    }
    locked_[index] = true;
    return true;
}

// Frees the level, then uploads what was written through the locked pointer.
void GlTexture::unlockLevel(UINT index) {
    locked_[index] = false;
    uploadLevel(index);
}

// Makes a new surface on each call, which the caller must release; it is not shared with earlier
// calls for the same level.
HRESULT GlTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (level >= levels_.size()) {
        return D3DERR_INVALIDCALL;
    }
    *surface = new GlSurface(*this, level);
    return D3D_OK;
}

// Gives 0 for null or for a texture of another class, since dynamic_cast yields null for both.
GLuint glTextureName(IDirect3DTexture9* texture) {
    const auto* ours = dynamic_cast<GlTexture*>(texture);
    return ours ? ours->name() : 0;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    GlDevice* gl = glDeviceOf(device);
    if (gl == nullptr || width == 0 || height == 0 || width > maxImageDimension ||
        height > maxImageDimension || usage != 0 ||
        (pool != D3DPOOL_MANAGED && pool != D3DPOOL_DEFAULT)) {
        return D3DERR_INVALIDCALL;
    }
    if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8) {
        return D3DERR_INVALIDCALL;
    }
    const UINT full = fullMipLevelCount(width, height);
    // 0 and D3DX_DEFAULT ask for the full chain; a larger request is cut to it.
    const UINT count =
        (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? full : std::min(mipLevels, full);
    // B, G, R, A bytes in memory: the D3D layout of A8R8G8B8 on a little-endian machine.
    GlTextureFormat glFormat{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    glFormat.bgra = true;
    glFormat.opaqueAlpha = format == D3DFMT_X8R8G8B8;
    std::vector<GlTextureLevel> levels(count);
    // The parameters are halved as the loop goes. An 8 by 2 texture gets levels of 8x2, 4x1, 2x1
    // and 1x1, taking 64, 16, 8 and 4 zeroed bytes.
    for (UINT i = 0; i < count; ++i) {
        levels[i] = {width, height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
        width = halve(width);
        height = halve(height);
    }
    auto* result = new GlTexture(*gl, glFormat, std::move(levels));
    if (!result->valid()) {
        // Release rather than a bare return, so the destructor unregisters the link and gives back
        // the device reference.
        result->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = result;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path,
                                   IDirect3DTexture9** texture) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    GlDevice* gl = glDeviceOf(device);
    if (gl == nullptr || path == nullptr || !makeCurrent(*gl)) {
        return D3DERR_INVALIDCALL;
    }
    const std::string file = content_files::resolve(path);
    DecodedImage image;
    // An image that reads but has no levels is refused here too, because later steps need at least
    // one.
    if (!readImageFile(file.c_str(), image) || image.levels.empty()) {
        content_files::reportUnreadable(path, file);
        return D3DXERR_INVALIDDATA;
    }
    completeMipChain(image); // BC6H and BC7 keep the levels they have
    GlTextureFormat format;
    // Must come before levelsOf: it may replace the levels with decoded ones, and format has to
    // describe the bytes that are moved into the texture.
    if (!chooseFormat(image, features(*gl), &format)) {
        return D3DERR_NOTAVAILABLE;
    }
    auto* result = new GlTexture(*gl, format, levelsOf(image));
    if (!result->valid()) {
        result->Release();
        return D3DXERR_INVALIDDATA;
    }
    *texture = result;
    return D3D_OK;
}
