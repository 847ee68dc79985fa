// The effect file parser: declarations read from the text, each stage's GLSL,
// and the errors it reports with their lines.
#include "platform/effect/effect_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// The example of the format's documentation, so the documentation stays true.
std::string documentedExample() {
    std::ifstream file(VANTOREL_SOURCE_ROOT "/Content/Shaders/README.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    // The opening fence with its newline is 8 characters long, which is the 8 added below to reach
    // the first line of the example.
    const std::size_t begin = all.find("```glsl\n");
    // If the opening fence is missing, begin + 8 wraps round to 7 and this search is harmless; the
    // check below returns before either position is used to cut the text.
    const std::size_t end = all.find("```", begin + 8);
    if (begin == std::string::npos || end == std::string::npos) {
        return {};
    }
    return all.substr(begin + 8, end - begin - 8);
}

// A small valid effect; `extra` is inserted as line 2.
std::string minimalEffect(const std::string& extra = "") {
    return "uniform mat4 m;\n" + extra +
           "\nin vec3 position : POSITION;\n"
           "out vec4 color;\n"
           "void vs() { gl_Position = m * vec4(position, 1.0); }\n"
           "void fs() { color = vec4(1.0); }\n"
           "technique T { pass P { vertex = vs; fragment = fs; } }\n";
}

// Gives the 1-based line of the first occurrence, or -1 if there is none, by counting the newlines
// before it. In minimalEffect() three newlines come before "out vec4 color;", so the result is 4.
// A needle that also occurs earlier in the text gives the earlier line.
int lineOf(const std::string& text, const std::string& needle) {
    const std::size_t at = text.find(needle);
    if (at == std::string::npos) {
        return -1;
    }
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

TEST(EffectParser, ReadsTheDocumentedExample) {
    const std::string text = documentedExample();
    // An empty string means that the fences were not found, so the test stops here with that
    // reason instead of a confusing parse error.
    ASSERT_FALSE(text.empty()) << "no ```glsl block in Content/Shaders/README.md";
    EffectFile effect;
    std::vector<EffectMessage> errors;
    ASSERT_TRUE(parseEffect(text, effect, errors)) << (errors.empty() ? "" : errors[0].message);

    // Parameters are compared by index, so their order in the file counts as well. The uniform
    // struct light appears as one entry for each member, under a dotted name.
    const std::vector<std::pair<std::string, EffectParameterType>> expected = {
        {"worldViewProjectionMatrix", EffectParameterType::Mat4},
        {"light.dir", EffectParameterType::Vec3},
        {"light.diffuse", EffectParameterType::Vec4},
        {"brightness", EffectParameterType::Float},
        {"colorMapTexture", EffectParameterType::Sampler2D},
    };
    // Has to stop the test on a mismatch, because the loop below indexes the parameters up to the
    // expected count.
    ASSERT_EQ(effect.parameters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(effect.parameters[i].name, expected[i].first);
        EXPECT_EQ(effect.parameters[i].type, expected[i].second) << expected[i].first;
    }
    ASSERT_EQ(effect.samplers.size(), 1u);
    EXPECT_EQ(effect.samplers[0].filter, SamplerFilter::Anisotropic);
    EXPECT_EQ(effect.samplers[0].addressU, SamplerAddress::Wrap);
    EXPECT_EQ(effect.samplers[0].maxAnisotropy, 16);

    ASSERT_EQ(effect.inputs.size(), 3u);
    EXPECT_EQ(effect.inputs[0].name, "position");
    EXPECT_EQ(effect.inputs[0].usage, 0); // POSITION
    EXPECT_EQ(effect.inputs[1].usage, 5); // TEXCOORD
    // The semantic is written without a digit or with 0 for the first of its kind; both give index
    // 0.
    EXPECT_EQ(effect.inputs[1].usageIndex, 0);
    EXPECT_EQ(effect.inputs[2].usage, 3); // NORMAL

    ASSERT_EQ(effect.techniques.size(), 1u);
    EXPECT_EQ(effect.techniques[0].name, "TexturedLit");
    ASSERT_EQ(effect.techniques[0].passes.size(), 1u);
    EXPECT_EQ(effect.techniques[0].passes[0].vertexFunction, "vertexMain");
    EXPECT_EQ(effect.techniques[0].passes[0].fragmentFunction, "fragmentMain");
    EXPECT_EQ(effect.outputName, "fragColor");
}

TEST(EffectParser, RewritesDeclarationsPerStageKeepingLines) {
    const std::string text = documentedExample();
    EffectFile effect;
    std::vector<EffectMessage> errors;
    ASSERT_TRUE(parseEffect(text, effect, errors));
    const auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
    // Equal newline counts mean that removed or rewritten text leaves its line breaks behind, so a
    // line number in a stage body is also the line number in the effect file.
    EXPECT_EQ(lines(effect.vertexBody), lines(text));
    EXPECT_EQ(lines(effect.fragmentBody), lines(text));

    // One declaration and what it must become in each stage. A vertex input turns into a plain
    // global in the fragment stage, and the fragment output does so in the vertex stage, so code
    // that names them still finds a declaration. A varying becomes out in the vertex stage and in
    // in the fragment stage.
    struct Case {
        const char* original;
        const char* vertex;
        const char* fragment;
    };
    const Case cases[] = {
        {"in vec3 position : POSITION;", "in vec3 position;", "vec3 position;"},
        {"varying vec2 uv;", "out vec2 uv;", "in vec2 uv;"},
        {"out vec4 fragColor;", "vec4 fragColor;", "out vec4 fragColor;"},
    };
    for (const Case& c : cases) {
        // The line comes from the untouched text, so the checks below cover both the rewriting and
        // the position.
        const int line = lineOf(text, c.original);
        EXPECT_EQ(lineOf(effect.vertexBody, c.vertex), line) << c.vertex;
        EXPECT_EQ(lineOf(effect.fragmentBody, c.fragment), line) << c.fragment;
    }
    // Each stage leaves out the other's entry function, and no effect block reaches GLSL.
    EXPECT_EQ(effect.vertexBody.find("void fragmentMain"), std::string::npos);
    EXPECT_NE(effect.vertexBody.find("void vertexMain"), std::string::npos);
    EXPECT_EQ(effect.fragmentBody.find("void vertexMain"), std::string::npos);
    // Comparing lines shows that cutting out vertexMain did not shift the function after it.
    EXPECT_EQ(lineOf(effect.fragmentBody, "void fragmentMain"), lineOf(text, "void fragmentMain"));
    for (const std::string* body : {&effect.vertexBody, &effect.fragmentBody}) {
        EXPECT_EQ(body->find("technique TexturedLit"), std::string::npos);
        EXPECT_EQ(body->find("maxAnisotropy"), std::string::npos);
        // The search is case-sensitive, so it finds only the semantic and not the input named
        // position, which stays in both bodies.
        EXPECT_EQ(body->find("POSITION"), std::string::npos);
        // Flattening applies to the parameter list only; GLSL still gets the uniform as a whole
        // struct.
        EXPECT_NE(body->find("uniform Light light;"), std::string::npos);
    }
}

TEST(EffectParser, StageSourceCallsThePassFunctionAndRemapsDepthOnlyWhenAsked) {
    EffectFile effect;
    std::vector<EffectMessage> errors;
    ASSERT_TRUE(parseEffect(minimalEffect(), effect, errors));
    const EffectPass& pass = effect.techniques[0].passes[0];
    const std::string vertex = buildStageSource(effect, pass, ShaderStage::Vertex, {});
    const std::string remapped =
        buildStageSource(effect, pass, ShaderStage::Vertex, {.remapDepth = true});
    // Depth remapping is asked for here too, to show that the fragment stage ignores it.
    const std::string fragment =
        buildStageSource(effect, pass, ShaderStage::Fragment, {.remapDepth = true});
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // source begins with the version line.
    EXPECT_EQ(vertex.rfind("#version 330 core\n", 0), 0u);
    // The generated main() calls the function named by the pass, which is why the file's functions
    // can have any names.
    EXPECT_NE(vertex.find("void main() {\n    vs();"), std::string::npos);
    EXPECT_NE(fragment.find("void main() {\n    fs();"), std::string::npos);
    EXPECT_EQ(vertex.find("gl_Position.z ="), std::string::npos);
    // This maps a depth of 0 to w onto -w to w. With w = 2, z = 0 becomes -2, z = 1 becomes 0 and
    // z = 2 becomes 2.
    EXPECT_NE(remapped.find("gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;"),
              std::string::npos);
    EXPECT_EQ(fragment.find("gl_Position.z ="), std::string::npos);
    // The file's line 1 is the source's line 1 + stageHeaderLines.
    EXPECT_EQ(lineOf(vertex, "uniform mat4 m;"), 1 + stageHeaderLines);
    EXPECT_EQ(vertex.find("SAMPLE_SHADING"), std::string::npos) << "the pass did not ask";
}

TEST(EffectParser, StageSourceDefinesSampleShadingForAPassThatAsks) {
    EffectFile effect;
    std::vector<EffectMessage> errors;
    ASSERT_TRUE(parseEffect(minimalEffect(), effect, errors));
    // A copy, so that the setting can be switched on without writing another effect text; the
    // parsed effect itself stays unchanged.
    EffectPass pass = effect.techniques[0].passes[0];
    pass.sampleShading = true;
    // The pass asks for sample shading in both cases. What differs is whether the context provides
    // it, and the define tells the shader which of the two holds.
    struct Case {
        bool contextDoesIt;
        const char* define;
    };
    const Case cases[] = {{true, "#define SAMPLE_SHADING 1\n"},
                          {false, "#define SAMPLE_SHADING 0\n"}};
    for (const Case& c : cases) {
        for (const ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Fragment}) {
            const std::string source =
                buildStageSource(effect, pass, stage, {.sampleShading = c.contextDoesIt});
            // Right after the version line, then the body counted on from where
            // it would start without the define.
            const std::string header = std::string("#version 330 core\n") + c.define + "#line " +
                                       std::to_string(1 + stageHeaderLines) + "\n";
            // The define and the #line directive are extra lines at the top. The directive sets
            // the number of the line after it, so the first body line is still reported as 1 +
            // stageHeaderLines, as in a source without the define.
            EXPECT_EQ(source.rfind(header, 0), 0u) << source.substr(0, 80);
            // The header holds the name itself, so the search starts behind it and shows that
            // nothing defines it a second time.
            EXPECT_EQ(source.find("SAMPLE_SHADING", header.size()), std::string::npos);
        }
    }
}

TEST(EffectParser, FlattensNestedStructMembers) {
    const std::string text = minimalEffect("struct Inner { vec3 a; float b; };\n"
                                           "struct Outer { Inner inner; vec4 c, d; };\n"
                                           "uniform Outer o;\n");
    EffectFile effect;
    std::vector<EffectMessage> errors;
    // The streamed part runs only when the parse fails, so errors[0] is not touched on success,
    // when the list may be empty.
    ASSERT_TRUE(parseEffect(text, effect, errors)) << errors[0].message;
    std::vector<std::string> names;
    for (const EffectParameter& p : effect.parameters) {
        names.push_back(p.name);
    }
    // Members are listed depth first in declaration order, directly after the uniforms before
    // them, and "vec4 c, d" yields two entries.
    EXPECT_EQ(names, (std::vector<std::string>{"m", "o.inner.a", "o.inner.b", "o.c", "o.d"}));
    // findParameter returns an index into parameters, or -1 for an unknown name, so a result used
    // as a subscript must be known to exist; the comparison above reports it if not.
    EXPECT_EQ(effect.parameters[findParameter(effect, "o.inner.b")].type,
              EffectParameterType::Float);
    // Only the innermost members are parameters. Neither the uniform struct itself nor a struct
    // nested in it can be looked up.
    EXPECT_EQ(findParameter(effect, "o"), -1);
    EXPECT_EQ(findParameter(effect, "o.inner"), -1);
}

TEST(EffectParser, ReadsPassAndSamplerSettings) {
    const std::string text =
        "uniform sampler2D a;\nuniform sampler2D b;\n"
        "sampler a { filter = point; addressU = clamp; addressV = mirror; maxAnisotropy = 4; }\n"
        "out vec4 color;\n"
        "void vs() { gl_Position = vec4(0.0); }\nvoid fs() { color = texture(a, vec2(0.0)); }\n"
        "technique T {\n"
        "  pass First { vertex = vs; fragment = fs; cull = none; depthTest = false; depthWrite = "
        "false; blend = alpha; }\n"
        "  pass Second { vertex = vs; fragment = fs; blend = additive; cull = cw; sampleShading = "
        "true; }\n"
        "}\n";
    EffectFile effect;
    std::vector<EffectMessage> errors;
    ASSERT_TRUE(parseEffect(text, effect, errors)) << errors[0].message;
    // There is one entry for each sampler2D uniform, in declaration order, whether or not it has a
    // sampler block.
    ASSERT_EQ(effect.samplers.size(), 2u);
    EXPECT_EQ(effect.samplers[0].filter, SamplerFilter::Point);
    EXPECT_EQ(effect.samplers[0].addressU, SamplerAddress::Clamp);
    EXPECT_EQ(effect.samplers[0].addressV, SamplerAddress::Mirror);
    EXPECT_EQ(effect.samplers[0].maxAnisotropy, 4);
    // b has no block: the defaults.
    EXPECT_EQ(effect.samplers[1].parameter, "b");
    EXPECT_EQ(effect.samplers[1].filter, SamplerFilter::Trilinear);
    EXPECT_EQ(effect.samplers[1].addressU, SamplerAddress::Wrap);

    const std::vector<EffectPass>& passes = effect.techniques[0].passes;
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].name, "First");
    EXPECT_EQ(passes[0].cull, EffectCull::None);
    EXPECT_FALSE(passes[0].depthTest);
    EXPECT_FALSE(passes[0].depthWrite);
    EXPECT_EQ(passes[0].blend, EffectBlend::Alpha);
    EXPECT_FALSE(passes[0].sampleShading);
    EXPECT_EQ(passes[0].line, 8);
    EXPECT_EQ(passes[1].cull, EffectCull::Clockwise);
    // Second sets no depth test, so this checks the default and also that First's false did not
    // carry over to the next pass.
    EXPECT_TRUE(passes[1].depthTest);
    EXPECT_EQ(passes[1].blend, EffectBlend::Additive);
    EXPECT_TRUE(passes[1].sampleShading);
}

TEST(EffectParser, AcceptsEverySemanticName) {
    struct Case {
        const char* semantic;
        // The usage number depends on the name alone, and the index is the digit after it, or 0
        // without one: COLOR1 gives 10 and 1, TEXCOORD7 gives 5 and 7.
        int usage, index;
    };
    const Case cases[] = {{"POSITION", 0, 0}, {"POSITION0", 0, 0}, {"NORMAL", 3, 0},
                          {"TANGENT", 6, 0},  {"BINORMAL", 7, 0},  {"BLENDWEIGHT", 1, 0},
                          {"COLOR", 10, 0},   {"COLOR1", 10, 1},   {"TEXCOORD", 5, 0},
                          {"TEXCOORD7", 5, 7}};
    for (const Case& c : cases) {
        // Written out instead of using minimalEffect(), whose own POSITION input would clash with
        // the first two cases and add a second entry to inputs.
        const std::string text =
            std::string("out vec4 color;\nin vec4 extra : ") + c.semantic +
            ";\nvoid vs() { gl_Position = extra; }\nvoid fs() { color = vec4(1.0); }\n"
            "technique T { pass P { vertex = vs; fragment = fs; } }\n";
        EffectFile effect;
        std::vector<EffectMessage> errors;
        ASSERT_TRUE(parseEffect(text, effect, errors)) << c.semantic << ": " << errors[0].message;
        ASSERT_EQ(effect.inputs.size(), 1u);
        EXPECT_EQ(effect.inputs[0].usage, c.usage) << c.semantic;
        EXPECT_EQ(effect.inputs[0].usageIndex, c.index) << c.semantic;
    }
}

// Each malformed line, inserted as line 2 of a valid effect, is refused with
// a message at that line (a repeat: at the later of the two).
TEST(EffectParser, RefusesMalformedDeclarationsAtTheirLine) {
    struct Case {
        const char* extra;
        const char* message; // part of the message
        int line = 2;
    };
    // clang-format off
    const Case cases[] = {
        {"#version 330 core", "#version"},
        {"in vec3 p : FOO;", "unknown semantic 'FOO'"},
        {"in vec3 p : TEXCOORD8;", "unknown semantic"},
        {"in vec3 p2 : POSITION;", "used twice", 3},
        {"uniform float a[2];", "arrays"},
        {"uniform float a = 1.0;", "one parameter per"},
        {"uniform Block {float x;};", "uniform blocks"},
        {"uniform ivec2 i;", "'ivec2' is not supported"},
        {"uniform mat4 m;", "declared twice"},
        {"layout(location = 0) in vec3 q;", "'layout' is not allowed"},
        {"struct S {sampler2D s;}; uniform S s;", "samplers inside structs"},
        {"struct S {float f[2];}; uniform S s;", "array members"},
        {"sampler m {filter = point;}", "not a sampler2D parameter"},
        {"uniform sampler2D t; sampler t {filter = blurry;}", "invalid value 'blurry'"},
        {"uniform sampler2D t; sampler t {maxAnisotropy = 17;}", "invalid value '17'"},
        {"uniform sampler2D t; sampler t {wrap = clamp;}", "unknown sampler setting"},
        {"uniform sampler2D t; sampler t {} sampler t {}", "declared twice"},
        {"technique T2 {pass P {vertex = vs; fragment = fs; culling = none;}}", "unknown pass setting"},
        {"technique T2 {pass P {vertex = vs; fragment = fs; cull = left;}}", "invalid value 'left'"},
        {"technique T2 {pass P {vertex = vs; fragment = fs; sampleShading = 4;}}", "invalid value '4'"},
        {"technique T2 {pass P {vertex = vs; vertex = vs;}}", "set twice"},
        {"technique T2 {pass P {fragment = fs;}}", "no vertex function"},
        {"technique T2 {pass P {vertex = nothing; fragment = fs;}}", "'nothing' is not defined"},
        {"technique T2 {pass P {vertex = fs; fragment = fs;}}", "vertex and a fragment"},
        {"technique T2 {pass P {vertex = vs; fragment = fs;} pass P {vertex = vs; fragment = fs;}}", "declared twice"},
        {"technique T {pass P {vertex = vs; fragment = fs;}}", "declared twice", 7},
        {"technique T2 {}", "has no pass"},
        {"out vec4 second;", "only one fragment output", 4},
        {"}", "unmatched '}'"},
        {"/* never closed", "unterminated comment"},
        {"float caf\xC3\xA9;", "printable ASCII"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string text = minimalEffect(c.extra);
        EffectFile effect;
        std::vector<EffectMessage> errors;
        EXPECT_FALSE(parseEffect(text, effect, errors)) << c.extra;
        // Has to stop the test, because the checks below read errors[0].
        ASSERT_FALSE(errors.empty()) << c.extra;
        // Only the first error is compared. One bad line may lead to more messages after it, and
        // these are left open.
        EXPECT_EQ(errors[0].line, c.line) << c.extra << ": " << errors[0].message;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos)
            << c.extra << ": " << errors[0].message;
        EXPECT_TRUE(effect.techniques.empty() && effect.parameters.empty()) << c.extra;
    }
}

TEST(EffectParser, RefusesFilesMissingWholeParts) {
    struct Case {
        // A std::string rather than a literal, because the last case builds its text at run time:
        // spaces, one byte more than the limit.
        std::string text;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"out vec4 c;\nvoid f() {}\n", "no technique"},
        {"void vs() {}\nvoid fs() {}\ntechnique T {pass P {vertex = vs; fragment = fs;}}\n", "no fragment output"},
        {"out vec4 c;\ntechnique T {pass P {vertex = vs;", "unexpected end of file"},
        {"out vec4 c;\nvoid vs() {\n", "unexpected end of file"},
        {"", "no fragment output"},
        {std::string(maxEffectFileBytes + 1, ' '), "larger than"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EffectFile effect;
        std::vector<EffectMessage> errors;
        EXPECT_FALSE(parseEffect(c.text, effect, errors)) << c.message;
        ASSERT_FALSE(errors.empty()) << c.message;
        // The first message decides, so the order of the checks matters. The empty file has
        // neither an output nor a technique, and the missing output has to be reported first.
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

TEST(EffectParser, LooksUpTechniquesAndParametersByExactName) {
    EffectFile effect;
    std::vector<EffectMessage> errors;
    ASSERT_TRUE(parseEffect(minimalEffect(), effect, errors));
    // The result is a position in the file's list, so 0 means the first technique and not a
    // failure; -1 stands for not found.
    EXPECT_EQ(findTechnique(effect, "T"), 0);
    EXPECT_EQ(findTechnique(effect, "t"), -1);
    // An empty name matches nothing and does not fall back to the first technique.
    EXPECT_EQ(findTechnique(effect, ""), -1);
    EXPECT_EQ(findParameter(effect, "m"), 0);
    EXPECT_EQ(findParameter(effect, "M"), -1);
    EXPECT_EQ(findParameter(effect, "position"), -1); // an input, not a parameter
}

} // namespace
