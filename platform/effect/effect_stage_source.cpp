// Assembles the GLSL of one stage of a pass from the parsed file.
#include "platform/effect/effect_file.h"

// Wraps the stage's shared GLSL body between a version header and a generated main that calls the
// pass's function.
std::string buildStageSource(const EffectFile& effect, const EffectPass& pass, ShaderStage stage,
                             StageContext context) {
    const bool vertex = stage == ShaderStage::Vertex;
    const std::string& body = vertex ? effect.vertexBody : effect.fragmentBody;
    std::string source;
    source.reserve(body.size() + 160);
    source += "#version 330 core\n"; // stageHeaderLines lines
    if (pass.sampleShading) {
        source +=
            context.sampleShading ? "#define SAMPLE_SHADING 1\n" : "#define SAMPLE_SHADING 0\n";
        // Body line numbers in compiler messages stay the same with or without the define.
        source += "#line " + std::to_string(1 + stageHeaderLines) + "\n";
    }
    source += body;
    // The leading newline protects main if the body ends in a // comment.
    source += "\nvoid main() {\n    ";
    source += vertex ? pass.vertexFunction : pass.fragmentFunction;
    source += "();\n";
    if (vertex && context.remapDepth) {
        // Maps clip depth 0..w to OpenGL's -w..w: with w = 2, z = 0 becomes -2 and z = 2 stays 2.
        source += "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
    }
    source += "}\n";
    return source;
}
