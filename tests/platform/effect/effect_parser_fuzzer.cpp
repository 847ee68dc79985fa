// libFuzzer target: any bytes as an effect file, then every stage of every
// pass it accepts, and the same bytes as a compiler log.
#include "platform/effect/effect_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    EffectFile effect;
    std::vector<EffectMessage> errors;
    if (parseEffect(text, effect, errors)) {
        for (const EffectTechnique& technique : effect.techniques)
            for (const EffectPass& pass : technique.passes) {
                buildStageSource(effect, pass, ShaderStage::Vertex,
                                 {.remapDepth = true, .sampleShading = true});
                buildStageSource(effect, pass, ShaderStage::Fragment, {});
            }
        for (const EffectParameter& p : effect.parameters)
            (void)findParameter(effect, p.name);
    } else if (errors.empty()) {
        __builtin_trap(); // a refusal always says why
    } else {
        formatMessages("fuzz.fx", errors);
    }
    formatCompilerLog("fuzz.fx", text, 1, effect.lineCount);
    return 0;
}
