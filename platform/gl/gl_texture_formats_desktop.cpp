// Texture formats and uploads of desktop OpenGL: BGRA uploads and the alpha
// swizzle are the context's own.
#include "platform/gl/gl_target.h"

// Bc4, Bc5 and Bc6h have no sRGB variant in GL, so srgb is ignored for them. The Rgba8 formats are
// not block compressed and give 0, which names no GL format.
GLenum compressedTextureFormat(ImageFormat format, bool srgb) {
    switch (format) {
    case ImageFormat::Bc1:
        return srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case ImageFormat::Bc2:
        return srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case ImageFormat::Bc3:
        return srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    case ImageFormat::Bc4:
        return GL_COMPRESSED_RED_RGTC1;
    case ImageFormat::Bc4Signed:
        return GL_COMPRESSED_SIGNED_RED_RGTC1;
    case ImageFormat::Bc5:
        return GL_COMPRESSED_RG_RGTC2;
    case ImageFormat::Bc5Signed:
        return GL_COMPRESSED_SIGNED_RG_RGTC2;
    case ImageFormat::Bc6hUnsigned:
        return GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT;
    case ImageFormat::Bc6hSigned:
        return GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT;
    case ImageFormat::Bc7:
        return srgb ? GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM : GL_COMPRESSED_RGBA_BPTC_UNORM;
    case ImageFormat::Rgba8:
    case ImageFormat::Rgba8Signed:
        return 0;
    }
    return 0;
}

// The unnamed flag is opaqueAlpha, kept so that both platforms share one signature. With bgra set,
// GL_BGRA replaces format and GL reorders the bytes itself. The level goes to whichever texture is
// bound to GL_TEXTURE_2D.
void uploadTextureLevel(GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, bool bgra, bool, const std::uint8_t* bytes) {
    // Opaque alpha is the texture's swizzle (setOpaqueAlphaState), not the bytes.
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, bgra ? GL_BGRA : format,
                 type, bytes);
}

// The swizzle is state of the bound texture object, so a texture created again needs it set again.
void setOpaqueAlphaState() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
}
