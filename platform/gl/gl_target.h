#pragma once
// What differs between desktop OpenGL 3.3 core and OpenGL ES 3.0 (WebGL 2) in
// the GL layer. Each function has one implementation per target, in the
// files named *_desktop.cpp (Linux, Windows) and *_web.cpp (the browser);
// CMake builds one set.
#include "platform/gl/gl_device.h"
#include "platform/image/image.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The context: attributes asked for before SDL_GL_CreateContext (robust asks
// for reset notification where the target has it), whether the current
// context is one the layer draws with, and what it offers.
void requestContextAttributes(bool robust);
bool contextVersionUsable();
// Why no context the layer draws with could be made on the window, as one
// line: what the driver offers instead (the version and renderer of the
// context it makes when asked for none in particular) or, when it makes
// none, what SDL said (sdlError, may be empty). Called with no context current; leaves none
// current and the attributes as requestContextAttributes(true) sets them.
std::string missingContextCause(SDL_Window* window, const std::string& sdlError);
GlFeatures readContextFeatures();
// Makes clip-space depth 0..1 where the context can; false when the vertex
// stages must remap it.
bool setDirect3DClipDepth(const GlFeatures& features);
// Whether the context reports that it was reset (lost with everything in it).
bool contextWasReset(const GlFeatures& features);
// After a reset: the context to draw with from now on, in place of the lost
// one, and what it offers; false while none can be had yet (the caller tries
// again at its next Reset). The desktop makes a new context; the browser keeps
// its one context, which comes back once the page has it restored.
bool renewContext(SDL_Window* window, SDL_GLContext& context, GlFeatures* features);
// The multisample counts (above 1) of colour (GL_RGBA8) and depth-stencil
// (GL_DEPTH24_STENCIL8) renderbuffers, asked before any device exists; false
// when no context of the kind the layer needs can be made.
bool probeSampleCounts(std::vector<int>& color, std::vector<int>& depth);
// The renderbuffer sample counts the context offers for a format, as it
// lists them; false when the context cannot be asked (counts is then empty).
bool readSampleCounts(GLenum internalFormat, std::vector<int>& counts);

// Shading language: source whose first line is "#version 330 core" rewritten
// for the context. What the target puts in place of that line keeps every
// later line at its number, so compiler messages keep pointing at the file.
std::string sourceForContext(std::string_view source);
// Binds the fragment stage's output to colour attachment 0 before linking.
void bindFragmentOutput(GLuint program, const char* name);

// Drawing. The back buffer's colour format is the window framebuffer's, so a
// multisampled back buffer resolves into the window in one blit (which needs
// the two formats the same).
GLenum backBufferColorFormat();
void setClearDepth(float depth);
// Shades every sample of a multisampled target on its own (its inputs taken at
// the sample's position), or once per pixel. Called only where the context
// can (GlFeatures::sampleShading; never on ES 3.0).
void setSampleShading(bool perSample);
// The size argument of glVertexAttribPointer for a D3DCOLOR element (its bytes
// are B, G, R, A in memory), or 0 where the context cannot read that order.
GLint d3dColorAttributeSize();

// Textures. The GL compressed format of a block-compressed image format (0
// for the uncompressed ones).
GLenum compressedTextureFormat(ImageFormat format, bool srgb);
// Uploads one uncompressed level of the bound GL_TEXTURE_2D. bgra: the bytes
// are B, G, R, A per texel (format is then GL_RGBA); opaqueAlpha: alpha reads
// 1 whatever the bytes hold.
void uploadTextureLevel(GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, bool bgra, bool opaqueAlpha,
                        const std::uint8_t* bytes);
// State of the bound texture that makes alpha read 1 (where the target does it
// by texture state rather than at upload).
void setOpaqueAlphaState();
