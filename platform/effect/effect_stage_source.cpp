// Assembles the GLSL of one stage of a pass from the parsed file.
#include "platform/effect/effect_file.h"

std::string buildStageSource(const EffectFile& effect, const EffectPass& pass, ShaderStage stage,
                             bool remapDepth) {
    const bool vertex = stage == ShaderStage::Vertex;
    const std::string& body = vertex ? effect.vertexBody : effect.fragmentBody;
    std::string source;
    source.reserve(body.size() + 160);
    source += "#version 330 core\n"; // stageHeaderLines lines
    source += body;
    source += "\nvoid main() {\n    ";
    source += vertex ? pass.vertexFunction : pass.fragmentFunction;
    source += "();\n";
    if (vertex && remapDepth) {
        source += "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
    }
    source += "}\n";
    return source;
}
