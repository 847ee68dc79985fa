#pragma once
// A draw list: every draw a run of the program issued, frame by frame, with
// the GL state each one used, and the GL objects they drew with (programs as
// their shader sources, textures and buffers as their contents). Written by
// the GL device while a capture runs (platform/draw_capture.h) and played by
// the plain-OpenGL loop (platform/plain_gl.h). Values are GL's own (enums,
// uniform words), so it is read back on a machine like the one that wrote it.
// Objects are referred to by their index in the list's vectors, never by GL
// name: a name deleted and made again is a new object here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace draw_list {

inline constexpr std::uint32_t none = ~0u; // no object
inline constexpr int attributeCount = 16;

struct Shader {
    std::uint32_t stage = 0; // GL_VERTEX_SHADER, GL_FRAGMENT_SHADER
    std::string source;
};

struct Attribute {
    std::string name;
    std::int32_t location = 0;
};

// One uniform, arrays flattened to their elements ("name[2]").
struct Uniform {
    std::string name;
    std::uint32_t type = 0;  // GL_FLOAT_VEC4, GL_FLOAT_MAT4, GL_SAMPLER_2D...
    std::uint32_t words = 0; // 32-bit values it takes
};

struct Program {
    std::vector<Shader> shaders;
    std::vector<Attribute> attributes;
    std::vector<Uniform> uniforms; // in the order their values are stored
    std::uint32_t uniformWords = 0;
};

struct TextureLevel {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> data;
};

struct Texture {
    std::uint32_t internalFormat = 0;
    bool compressed = false;
    std::uint32_t format = 0, type = 0; // of data, when not compressed
    std::int32_t baseLevel = 0;
    std::vector<TextureLevel> levels; // from baseLevel on
    std::uint32_t minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    std::array<std::int32_t, 4> swizzle{};
};

struct Sampler {
    std::uint32_t minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0, wrapR = 0;
    float minLod = 0, maxLod = 0, lodBias = 0, maxAnisotropy = 1;
};

struct Buffer {
    std::vector<std::uint8_t> data; // as it was at its first draw
};

struct VertexAttribute {
    bool enabled = false;
    std::uint32_t buffer = none;
    std::int32_t size = 0;
    std::uint32_t type = 0;
    bool normalized = false;
    std::int32_t stride = 0;
    std::uint64_t offset = 0;
    bool operator==(const VertexAttribute&) const = default;
};

// A vertex array as a draw found it.
struct VertexLayout {
    std::uint32_t elementBuffer = none;
    std::array<VertexAttribute, attributeCount> attributes{};
    bool operator==(const VertexLayout&) const = default;
};

// The framebuffer drawn into: always the program's multisampled back buffer.
struct Target {
    std::int32_t width = 0, height = 0, samples = 0;
    std::uint32_t colorFormat = 0, depthFormat = 0;
    bool operator==(const Target&) const = default;
};

// Fixed-function state a draw or clear ran with.
struct RasterState {
    bool cull = false, depthTest = false, depthMask = false, blend = false, scissorTest = false;
    std::uint32_t cullFace = 0, frontFace = 0, depthFunc = 0;
    std::array<std::uint32_t, 4> blendFunc{}; // source and destination, colour then alpha
    std::array<std::uint32_t, 2> blendEquation{};
    std::array<bool, 4> colorMask{};
    std::array<std::int32_t, 4> scissorBox{};
    std::array<std::int32_t, 4> viewport{};
    bool operator==(const RasterState&) const = default;
};

struct TextureUnit {
    std::uint32_t unit = 0;
    std::uint32_t texture = none;
    std::uint32_t sampler = none;
};

enum class CommandKind : std::uint32_t { Clear, Draw, BufferWrite, Present };

// One step of a frame. Which fields count depends on the kind.
struct Command {
    CommandKind kind = CommandKind::Draw;
    std::uint32_t target = none; // Clear, Draw
    std::uint32_t state = none;  // Clear, Draw: index into states
    // Clear
    std::uint32_t clearMask = 0;
    std::array<float, 4> clearColor{};
    float clearDepth = 1;
    std::int32_t clearStencil = 0;
    // Draw
    std::uint32_t program = none;
    std::uint32_t layout = none;
    std::uint32_t mode = 0;
    bool indexed = false;
    std::uint32_t indexType = 0;
    std::uint64_t first = 0; // first vertex, or the first index's byte offset
    std::int32_t count = 0;
    std::uint64_t uniformOffset = 0;             // into words, program.uniformWords of them
    std::uint32_t unitOffset = 0, unitCount = 0; // into units
    // BufferWrite: bytes at dataOffset of bytes go to buffer at writeOffset
    std::uint32_t buffer = none;
    std::uint64_t writeOffset = 0, dataOffset = 0, dataBytes = 0;
    // Present: the window's drawable size
    std::int32_t width = 0, height = 0;
};

struct DrawList {
    std::int32_t windowWidth = 0, windowHeight = 0;  // the window's size at the first frame
    std::uint32_t clipOrigin = 0, clipDepthMode = 0; // glClipControl's, 0 when not set
    std::vector<Program> programs;
    std::vector<Texture> textures;
    std::vector<Sampler> samplers;
    std::vector<Buffer> buffers;
    std::vector<VertexLayout> layouts;
    std::vector<Target> targets;
    std::vector<RasterState> states;
    std::vector<Command> commands;    // frames end at each Present
    std::vector<std::uint32_t> words; // uniform values
    std::vector<TextureUnit> units;
    std::vector<std::uint8_t> bytes; // buffer writes
};

// Frames in the list: its Present commands.
std::size_t frameCount(const DrawList& list);

// Writes the list to a file; false with the reason when it cannot.
bool saveDrawList(const DrawList& list, const char* path, std::string* error);
// Reads a list written by saveDrawList. False with the reason for a file that
// is missing, cut short, of another version, or whose indices point outside
// the list; nothing it reads is trusted before it is checked.
bool loadDrawList(const char* path, DrawList* list, std::string* error);

} // namespace draw_list
