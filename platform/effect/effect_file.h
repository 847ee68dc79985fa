#pragma once
// The effect file format of Content/Shaders/README.md, read into plain records:
// GLSL 330 core text with parameter, vertex input, varying, output, sampler and
// technique declarations. Pure: no GL here. parseEffect never reads past the
// text, bounds its own work on any input and reports every problem as a line
// and a message; buildStageSource then yields the GLSL of one stage of a pass.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class EffectParameterType : std::uint8_t { Float, Vec2, Vec3, Vec4, Mat4, Sampler2D };

// Bytes a parameter of this type holds (0 for a sampler).
std::size_t parameterBytes(EffectParameterType type);

struct EffectParameter {
    std::string name; // "worldMatrix", "light.dir"
    EffectParameterType type = EffectParameterType::Float;
    int line = 0;
};

enum class SamplerFilter : std::uint8_t { Point, Linear, Trilinear, Anisotropic };
enum class SamplerAddress : std::uint8_t { Wrap, Clamp, Mirror };

struct SamplerStates {
    std::string parameter; // the sampler2D parameter these states apply to
    SamplerFilter filter = SamplerFilter::Trilinear;
    SamplerAddress addressU = SamplerAddress::Wrap;
    SamplerAddress addressV = SamplerAddress::Wrap;
    int maxAnisotropy = 16;
};

// A vertex input and the declaration usage (D3DDECLUSAGE_*) and index it binds to.
struct EffectVertexInput {
    std::string name;
    std::uint8_t usage = 0;
    std::uint8_t usageIndex = 0;
    int line = 0;
};

enum class EffectCull : std::uint8_t { CounterClockwise, Clockwise, None }; // the winding culled
enum class EffectBlend : std::uint8_t { None, Alpha, Additive };

struct EffectPass {
    std::string name;
    std::string vertexFunction;
    std::string fragmentFunction;
    EffectCull cull = EffectCull::CounterClockwise;
    bool depthTest = true;
    bool depthWrite = true;
    EffectBlend blend = EffectBlend::None;
    // Each sample of a multisampled back buffer shaded on its own, where the
    // context can; the stages then see SAMPLE_SHADING defined as 1, else 0.
    bool sampleShading = false;
    int line = 0;
};

struct EffectTechnique {
    std::string name;
    std::vector<EffectPass> passes;
    int line = 0;
};

struct EffectFile {
    std::vector<EffectParameter> parameters; // in declaration order, struct members flattened
    std::vector<SamplerStates> samplers;     // one per sampler2D parameter, in parameter order
    std::vector<EffectVertexInput> inputs;
    std::vector<EffectTechnique> techniques;
    std::string outputName; // the fragment output
    int lineCount = 0;      // lines in the file
    // The GLSL of each stage, line for line with the file (declarations
    // rewritten for the stage, the other stage's functions blanked out).
    std::string vertexBody;
    std::string fragmentBody;
};

struct EffectMessage {
    int line = 0; // 1-based line in the file
    std::string message;
};

// The largest file parseEffect reads.
inline constexpr std::size_t maxEffectFileBytes = 1u << 20;

// Reads an effect file's text. True when it has no errors; otherwise out is
// left empty and errors holds at least one message.
bool parseEffect(std::string_view text, EffectFile& out, std::vector<EffectMessage>& errors);

enum class ShaderStage : std::uint8_t { Vertex, Fragment };

// Lines the stage source puts before the file's first line.
inline constexpr int stageHeaderLines = 1;

// What the context does for a pass beyond the file's text.
struct StageContext {
    // Converts the vertex stage's 0..1 clip depth to OpenGL's -1..1 (where the
    // context cannot change its clip convention).
    bool remapDepth = false;
    // The pass asked for sample shading and the context does it.
    bool sampleShading = false;
};

// The complete GLSL of one stage of a pass: "#version 330 core", the stage's
// body, and a main that calls the pass's function. A pass that asks for
// sample shading also gets SAMPLE_SHADING defined (1 where context does it, 0
// otherwise) ahead of the body, with the body's lines still counted from
// 1 + stageHeaderLines.
std::string buildStageSource(const EffectFile& effect, const EffectPass& pass, ShaderStage stage,
                             StageContext context);

// Rewrites a GLSL compiler or linker log as "path(line): message" lines, one per
// message. Lines are taken from the log's "0:LINE(COL)" or "0(LINE)" prefixes and
// moved back by stageHeaderLines; messages without a line, or with one past
// lastFileLine (the generated main), get fallbackLine.
std::string formatCompilerLog(std::string_view path, std::string_view log, int fallbackLine,
                              int lastFileLine);

// "path(line): message" lines for parser messages.
std::string formatMessages(std::string_view path, const std::vector<EffectMessage>& messages);

// Index of the named parameter in effect.parameters, or -1.
int findParameter(const EffectFile& effect, std::string_view name);
// Index of the named technique, or -1.
int findTechnique(const EffectFile& effect, std::string_view name);
