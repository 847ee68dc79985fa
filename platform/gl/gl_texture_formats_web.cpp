// Texture formats and uploads on OpenGL ES 3.0 (WebGL 2): the compressed
// formats under their extensions' names; BGRA bytes and opaque alpha, which
// ES can neither upload nor swizzle, are converted on the way up.
#include "platform/gl/gl_target.h"

#include <vector>

GLenum compressedTextureFormat(ImageFormat format, bool srgb) {
    switch (format) {
    case ImageFormat::Bc1:
        return srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case ImageFormat::Bc2:
        return srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case ImageFormat::Bc3:
        return srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    case ImageFormat::Bc4:
        return GL_COMPRESSED_RED_RGTC1_EXT;
    case ImageFormat::Bc4Signed:
        return GL_COMPRESSED_SIGNED_RED_RGTC1_EXT;
    case ImageFormat::Bc5:
        return GL_COMPRESSED_RED_GREEN_RGTC2_EXT;
    case ImageFormat::Bc5Signed:
        return GL_COMPRESSED_SIGNED_RED_GREEN_RGTC2_EXT;
    case ImageFormat::Bc6hUnsigned:
        return GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT;
    case ImageFormat::Bc6hSigned:
        return GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT_EXT;
    case ImageFormat::Bc7:
        return srgb ? GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT : GL_COMPRESSED_RGBA_BPTC_UNORM_EXT;
    case ImageFormat::Rgba8:
    case ImageFormat::Rgba8Signed:
        return 0;
    }
    return 0;
}

void uploadTextureLevel(GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, bool bgra, bool opaqueAlpha,
                        const std::uint8_t* bytes) {
    if (!bgra && !opaqueAlpha) {
        glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, format, type, bytes);
        return;
    }
    // Four bytes a texel: R and B swapped, alpha set to full where it is not kept.
    static std::vector<std::uint8_t> converted; // reused: uploads of one size allocate once
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    converted.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = bytes + i * 4;
        std::uint8_t* out = converted.data() + i * 4;
        out[0] = bgra ? in[2] : in[0];
        out[1] = in[1];
        out[2] = bgra ? in[0] : in[2];
        out[3] = opaqueAlpha ? 0xFF : in[3];
    }
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, format, type,
                 converted.data());
}

void setOpaqueAlphaState() {
    // Nothing to set: uploadTextureLevel writes full alpha into the texels.
}
