// The two effect files, read through the project's effect parser: their
// techniques, and every parameter the program sends with its type.
#include "platform/effect/effect_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Type = EffectParameterType;

// Checks the effect files against what the drawing code expects. Each test runs once per
// EffectCase: it parses that case's file from disk, then compares parameters, techniques or
// sampler states with the case's expectations. The shared parameter list applies to both cases,
// and a case adds its own on top. Nothing is kept between tests, so they can run in any order.
struct Parameter {
    const char* name;
    Type type;
};

// What both effects receive.
const std::vector<Parameter> sharedParameters = {
    {"worldMatrix", Type::Mat4},
    {"worldInverseTransposeMatrix", Type::Mat4},
    {"worldViewProjectionMatrix", Type::Mat4},
    {"cameraPos", Type::Vec3},
    {"globalAmbient", Type::Vec4},
    {"light.dir", Type::Vec3},
    {"light.ambient", Type::Vec4},
    {"light.diffuse", Type::Vec4},
    {"light.specular", Type::Vec4},
    {"material.ambient", Type::Vec4},
    {"material.diffuse", Type::Vec4},
    {"material.emissive", Type::Vec4},
    {"material.specular", Type::Vec4},
    {"material.shininess", Type::Float},
    {"colorMapTexture", Type::Sampler2D},
};

// What only the floor effect receives.
const std::vector<Parameter> floorParameters = {
    {"light.pos", Type::Vec3},
    {"light.spotInnerCone", Type::Float},
    {"light.spotOuterCone", Type::Float},
    {"light.radius", Type::Float},
    {"normalMapTexture", Type::Sampler2D},
    {"scaleBias", Type::Vec2},
    {"heightMapTexture", Type::Sampler2D},
};

// One row of expectations; every test in the suite reads its file and the fields it needs from
// here.
struct EffectCase {
    const char* file;
    std::vector<const char*> techniques;
    std::vector<Parameter> ownParameters;
    // Expected of every sampler in the file except the one named by explicitLevelTexture.
    SamplerFilter textureFilter;
    // A texture read at one chosen mip level (the floor's height map, many
    // times per pixel by the parallax ray march): bilinear is all it needs.
    const char* explicitLevelTexture;
};

// GoogleTest finds this overload by argument lookup and uses it to show the case in its output,
// instead of dumping the struct's raw bytes.
void PrintTo(const EffectCase& c, std::ostream* out) {
    *out << c.file;
}

// Failures here are non-fatal because a function that returns a value can't use ASSERT. The effect
// is returned even then, so callers must check each lookup before indexing into it.
EffectFile parse(const char* file) {
    const std::string path = std::string(VANTOREL_SOURCE_ROOT) + "/Content/Shaders/" + file;
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EffectFile effect;
    std::vector<EffectMessage> errors;
    // A missing file reads as empty text, so this reports the path before the parser's own
    // messages.
    EXPECT_FALSE(text.empty()) << path;
    EXPECT_TRUE(parseEffect(text, effect, errors)) << formatMessages(path, errors);
    return effect;
}

class EffectInterface : public testing::TestWithParam<EffectCase> {};

TEST_P(EffectInterface, DeclaresEveryParameterWithItsType) {
    const EffectFile effect = parse(GetParam().file);
    // A copy, since the shared list must stay unchanged for the other case.
    std::vector<Parameter> expected = sharedParameters;
    expected.insert(expected.end(), GetParam().ownParameters.begin(),
                    GetParam().ownParameters.end());
    for (const Parameter& p : expected) {
        const int index = findParameter(effect, p.name);
        // A negative index means the name wasn't found; stopping here keeps it from being used as
        // a subscript below.
        ASSERT_GE(index, 0) << p.name;
        EXPECT_EQ(effect.parameters[index].type, p.type) << p.name;
    }
}

TEST_P(EffectInterface, OffersItsTechniquesWithOnePassEach) {
    const EffectFile effect = parse(GetParam().file);
    for (const char* name : GetParam().techniques) {
        const int index = findTechnique(effect, name);
        ASSERT_GE(index, 0) << name;
        const EffectTechnique& technique = effect.techniques[index];
        // Must be fatal, because the next lines read passes[0].
        ASSERT_EQ(technique.passes.size(), 1u) << name;
        EXPECT_EQ(technique.passes[0].cull, EffectCull::CounterClockwise) << name;
        EXPECT_TRUE(technique.passes[0].depthTest) << name;
    }
}

TEST_P(EffectInterface, SamplesItsTexturesFilteredAndWrapped) {
    const EffectFile effect = parse(GetParam().file);
    int textures = 0;
    for (const SamplerStates& sampler : effect.samplers) {
        SCOPED_TRACE(sampler.parameter);
        ++textures;
        const char* single = GetParam().explicitLevelTexture;
        // The null check comes first so that a case without such a texture never compares a name
        // with a null pointer. For the floor, only heightMapTexture is expected to be Linear; its
        // other samplers must be Anisotropic.
        const bool explicitLevel = single != nullptr && sampler.parameter == single;
        EXPECT_EQ(sampler.filter, explicitLevel ? SamplerFilter::Linear : GetParam().textureFilter);
        EXPECT_EQ(sampler.addressU, SamplerAddress::Wrap);
        EXPECT_EQ(sampler.addressV, SamplerAddress::Wrap);
    }
    // With no samplers the loop would check nothing and pass, so at least one is required.
    EXPECT_GT(textures, 0);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectInterface,
                         testing::Values(EffectCase{"parallax_normal_mapping.fx",
                                                    {"NormalMappingSpotLighting",
                                                     "ParallaxNormalMappingSpotLighting"},
                                                    floorParameters,
                                                    SamplerFilter::Anisotropic,
                                                    "heightMapTexture"},
                                         EffectCase{"blinn_phong.fx",
                                                    {"PerPixelDirectionalLighting"},
                                                    {},
                                                    SamplerFilter::Trilinear,
                                                    nullptr}),
                         [](const testing::TestParamInfo<EffectCase>& info) {
                             // Names follow the order of the values above: index 0 is Floor and
                             // any other is Model. Test names must be unique, so a third case
                             // needs its own name here.
                             return info.index == 0 ? std::string("Floor") : std::string("Model");
                         });

} // namespace
