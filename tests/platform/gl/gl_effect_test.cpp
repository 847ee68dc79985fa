// Effects on the OpenGL device: techniques and passes, parameters by name
// (struct members included), refusals, CommitChanges inside a pass, device
// loss, and the loader's error text.
#include "gl_test_support.h"
#include "platform/gl/gl_device_state.h"

#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const lightEffect = R"(struct Light {
    vec4 color;
    float scale;
};
uniform Light light;
uniform vec2 offset;
uniform mat4 unusedMatrix;
in vec3 position : POSITION;
out vec4 fragColor;
void vs() { gl_Position = vec4(position.xy + offset, position.z, 1.0); }
void fs() { fragColor = light.color * light.scale; }
technique Single { pass Only { vertex = vs; fragment = fs; cull = none; } }
technique Double {
    pass First { vertex = vs; fragment = fs; cull = none; }
    pass Second { vertex = vs; fragment = fs; cull = none; blend = additive; }
}
)";

// Covers the left half of the screen (x from -1 to 0).
const std::array<float, 18> leftHalf = {-1, -1, 0.5f, -1, 1, 0.5f, 0, -1, 0.5f,
                                        0,  -1, 0.5f, -1, 1, 0.5f, 0, 1,  0.5f};

// Each test starts from the same state: a 160 x 120 device, the effect loaded, colour (0.5, 0.25,
// 1, 1), scale 1 and no offset. No technique is chosen here, so a test that calls Begin itself
// picks one first. The three pointers are borrowed; the base class holds the references and
// releases them at tear-down.
class GlEffectTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        // An ASSERT in the base SetUp returns from that function alone, so its failure has to be
        // looked for here. Without the check, createDevice would go on with a null direct3D_.
        if (HasFatalFailure()) {
            return;
        }
        createDevice(windowedParameters(160, 120));
        if (HasFatalFailure()) {
            return;
        }
        effect_ = loadEffect("light", lightEffect);
        // loadEffect records a failure without stopping and then returns null, so this check keeps
        // the calls below off a null pointer.
        ASSERT_NE(effect_, nullptr);
        declaration_ = makeDeclaration(positionElements);
        half_ = makeVertexBuffer(leftHalf);
        setLight(0.5f, 0.25f, 1.0f, 1.0f);
        const float noOffset[2] = {0, 0};
        // The size is in bytes: two floats for a vec2 make 8.
        ASSERT_EQ(effect_->SetValue("offset", noOffset, 8), D3D_OK);
    }

    // Alpha is fixed at 1, but the fragment shader multiplies the whole vec4 by the scale, so
    // alpha follows the scale: a scale of 0.5 reads back as an alpha of about 128.
    void setLight(float r, float g, float b, float scale) {
        const float color[4] = {r, g, b, 1};
        ASSERT_EQ(effect_->SetValue("light.color", color, 16), D3D_OK);
        ASSERT_EQ(effect_->SetFloat("light.scale", scale), D3D_OK);
    }

    // Sample points in the middle of each half of the 160 x 120 picture: x = 40 is about -0.5 in
    // clip space and x = 120 about 0.5. Both read the last readBack, so call that after drawing.
    Rgba left() const { return pixel(40, 60); }
    Rgba right() const { return pixel(120, 60); }

    ID3DXEffect* effect_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    IDirect3DVertexBuffer9* half_ = nullptr;
};

TEST_F(GlEffectTest, FindsTechniquesByHandleOrName) {
    const D3DXHANDLE single = effect_->GetTechniqueByName("Single");
    ASSERT_NE(single, nullptr);
    // A technique handle can be read as a string holding the technique's name, which is why
    // handles and plain names are interchangeable in the cases below.
    EXPECT_STREQ(single, "Single");
    EXPECT_EQ(effect_->GetTechniqueByName("single"), nullptr);
    EXPECT_EQ(effect_->GetTechniqueByName("Missing"), nullptr);
    EXPECT_EQ(effect_->GetTechniqueByName(nullptr), nullptr);

    struct Case {
        D3DXHANDLE technique;
        HRESULT result;
        UINT passesAfter; // what Begin then reports
    };
    const std::string doubleName = "Double"; // a name that is not the effect's own pointer
    // The rows share one effect and run in order, so each depends on the one before. After Double
    // is chosen, the two refused choices must leave it in place, hence 2 passes for both; the last
    // row then shows that the effect still accepts a valid name.
    const Case cases[] = {
        {single, D3D_OK, 1},
        {doubleName.c_str(), D3D_OK, 2},
        {"Missing", D3DERR_INVALIDCALL, 2},
        {nullptr, D3DERR_INVALIDCALL, 2},
        {"Single", D3D_OK, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effect_->SetTechnique(c.technique), c.result)
            << (c.technique ? c.technique : "null");
        UINT passes = 0;
        ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
        EXPECT_EQ(passes, c.passesAfter);
        EXPECT_EQ(effect_->End(), D3D_OK);
    }
}

TEST_F(GlEffectTest, RunsPassesInOrderWithinBeginAndEnd) {
    ASSERT_EQ(effect_->SetTechnique("Double"), D3D_OK);
    // Failures are checked as negative HRESULTs, which accepts any error code and not one in
    // particular.
    EXPECT_LT(effect_->BeginPass(0), 0) << "before Begin";
    UINT passes = 0;
    // A refused Begin must not leave the effect begun, or the proper Begin on the next line would
    // fail as a second one.
    EXPECT_LT(effect_->Begin(nullptr, 0), 0);
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(passes, 2u);
    EXPECT_LT(effect_->Begin(&passes, 0), 0) << "Begin twice";
    EXPECT_LT(effect_->SetTechnique("Single"), 0) << "technique fixed inside Begin";
    // Double has passes 0 and 1, so 2 is the first index out of range.
    EXPECT_LT(effect_->BeginPass(2), 0);
    EXPECT_LT(effect_->CommitChanges(), 0) << "outside a pass";
    clear();
    ASSERT_EQ(device_->SetVertexDeclaration(declaration_), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, half_, 0, 12), D3D_OK);
    for (UINT i = 0; i < passes; ++i) {
        ASSERT_EQ(effect_->BeginPass(i), D3D_OK);
        // The refusal must leave the running pass alone: the draw and the EndPass after it still
        // have to succeed.
        EXPECT_LT(effect_->BeginPass(i), 0) << "pass already begun";
        EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        EXPECT_EQ(effect_->EndPass(), D3D_OK);
    }
    EXPECT_LT(effect_->EndPass(), 0);
    EXPECT_EQ(effect_->End(), D3D_OK);
    EXPECT_LT(effect_->End(), 0);
    readBack();
    // The second pass adds the same colour again.
    EXPECT_TRUE(near(left(), {255, 128, 255, 255})) << left(); // (0.5, 0.25, 1) twice, saturated
    // clear() fills with 0 in all four channels, so an untouched pixel has alpha 0 as well. The
    // geometry ends at x = 0 and leaves this half as cleared.
    EXPECT_TRUE(near(right(), {0, 0, 0, 0})) << right();
}

// Two draws share one pass, with new values committed between them. The first fills the left half
// with the values present at BeginPass, the second fills the right half with the committed ones,
// so each half shows which values its draw used.
TEST_F(GlEffectTest, SendsStructMembersAndAppliesChangesCommittedInsideAPass) {
    ASSERT_EQ(effect_->SetTechnique("Single"), D3D_OK);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration_), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, half_, 0, 12), D3D_OK);
    clear();
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    // Move right and change colour: only CommitChanges makes it count.
    const float shifted[2] = {1, 0};
    // Adding 1 to x moves the quad from -1..0 to 0..1 in clip space, which is exactly the right
    // half, so the second draw doesn't cover the first.
    ASSERT_EQ(effect_->SetValue("offset", shifted, 8), D3D_OK);
    setLight(0.0f, 1.0f, 0.0f, 0.5f);
    ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    effect_->EndPass();
    effect_->End();
    readBack();
    // The left half keeps (0.5, 0.25, 1) at scale 1: a commit affects later draws, not pixels
    // already written.
    EXPECT_TRUE(near(left(), {128, 64, 255, 255})) << left();
    // Green is 1 * 0.5 and alpha is 1 * 0.5, both about 128 of 255; red and blue are 0.
    EXPECT_TRUE(near(right(), {0, 128, 0, 128})) << right();
}

TEST_F(GlEffectTest, RefusesUndeclaredNamesAndMismatchedTypesWithoutChangingAnything) {
    // Zeros make a wrongly accepted write visible: a light.color overwritten with them would turn
    // the final draw black. Sixteen floats are more than the largest size passed below, 20 bytes.
    const float data[16] = {};
    const Matrix4 m;
    struct Case {
        const char* what;
        HRESULT result;
    };
    // The calls are made while this array is initialised, from top to bottom, and the loop
    // afterwards just checks the stored results. The 20 bytes for the whole struct are its real
    // content, a vec4 and a float, so it is refused for being a struct and not for its size.
    const Case cases[] = {
        {"SetFloat missing", effect_->SetFloat("missing", 1.0f)},
        {"SetValue of a whole struct", effect_->SetValue("light", data, 20)},
        {"SetValue of 12 bytes to a vec4", effect_->SetValue("light.color", data, 12)},
        {"SetValue of nothing", effect_->SetValue("light.color", nullptr, 16)},
        {"SetMatrix to a vec4", effect_->SetMatrix("light.color", &m)},
        {"SetFloat to a vec4", effect_->SetFloat("light.color", 0.0f)},
        {"SetTexture to a vec4", effect_->SetTexture("light.color", nullptr)},
        {"SetFloat to an input", effect_->SetFloat("position", 0.0f)},
        {"SetFloat with no name", effect_->SetFloat(nullptr, 0.0f)},
        {"SetMatrix with no matrix", effect_->SetMatrix("unusedMatrix", nullptr)},
    };
    for (const Case& c : cases) {
        EXPECT_LT(c.result, 0) << c.what;
    }
    // A declared parameter that no shader reads is still a parameter.
    EXPECT_EQ(effect_->SetMatrix("unusedMatrix", &m), D3D_OK);
    // This sets the scale to 0, so the next line has to put 1 back before the draw, or the picture
    // would be black.
    EXPECT_EQ(effect_->SetValue("light.scale", data, 4), D3D_OK);
    EXPECT_EQ(effect_->SetFloat("light.scale", 1.0f), D3D_OK);
    // The values set before the refusals still draw.
    clear();
    draw(effect_, "Single", declaration_, half_, 12, 2);
    readBack();
    EXPECT_TRUE(near(left(), {128, 64, 255, 255})) << left();
}

// The Begin refused while the device is lost must not count as begun, since the Begin after
// OnResetDevice has to succeed on the same effect.
TEST_F(GlEffectTest, CannotBeginBetweenLostAndReset) {
    ASSERT_EQ(effect_->OnLostDevice(), D3D_OK);
    UINT passes = 0;
    EXPECT_LT(effect_->Begin(&passes, 0), 0);
    ASSERT_EQ(effect_->OnResetDevice(), D3D_OK);
    EXPECT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(effect_->End(), D3D_OK);
}

// Red: the share of the pixel's shaded points that lie in its right quarter
// (0 when it is shaded once, at its centre; 1 of 4 samples when each is
// shaded at its own position). Green: SAMPLE_SHADING as the pass sees it.
// Blue: 1 for a pass that did not ask for it.
const char* const sampleShadingEffect = R"(in vec3 position : POSITION;
varying float column;
out vec4 fragColor;
void vs() { gl_Position = vec4(position, 1.0); column = (position.x * 0.5 + 0.5) * 160.0; }
void fs() {
    float right = step(0.75, fract(column));
#ifdef SAMPLE_SHADING
    fragColor = vec4(right, float(SAMPLE_SHADING), 0.0, 1.0);
#else
    fragColor = vec4(right, 0.0, 1.0, 1.0);
#endif
}
technique PerSample { pass P { vertex = vs; fragment = fs; cull = none; sampleShading = true; } }
technique PerPixel { pass P { vertex = vs; fragment = fs; cull = none; } }
)";

TEST_F(GlDeviceTest, ShadesEachSampleOnlyForAPassThatAsksWhereTheContextCan) {
    createDevice(windowedParameters(160, 120, D3DMULTISAMPLE_4_SAMPLES));
    ASSERT_TRUE(features(*gl_).sampleShading) << "Mesa's llvmpipe offers GL 4.5";
    IDirect3DVertexDeclaration9* declaration = makeDeclaration(texturedElements);
    IDirect3DVertexBuffer9* quad = makeVertexBuffer(fullScreenQuad);
    struct Case {
        bool contextCan;
        const char* technique;
        bool perSample;
        Rgba defines; // green and blue as expected (red is the shading)
    };
    // The context that cannot comes first: the other leaves GL's sample
    // shading on for as long as no pass asks it off.
    const Case cases[] = {
        {false, "PerSample", false, {0, 0, 0, 255}}, // as on ES 3.0
        {false, "PerPixel", false, {0, 0, 255, 255}}, {true, "PerSample", true, {0, 255, 0, 255}},
        {true, "PerPixel", false, {0, 0, 255, 255}}, // right after a pass that asked
        {true, "PerSample", true, {0, 255, 0, 255}},
    };
    bool loadedFor = false;
    ID3DXEffect* effect = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.technique) + (c.contextCan ? ", context can" : ", cannot"));
        if (effect == nullptr || loadedFor != c.contextCan) {
            gl_->glFeatures.sampleShading = c.contextCan;
            effect = loadEffect(c.contextCan ? "per_sample" : "per_pixel", sampleShadingEffect);
            ASSERT_NE(effect, nullptr);
            loadedFor = c.contextCan;
        }
        clear();
        draw(effect, c.technique, declaration, quad, sizeof(TexturedVertex), 2);
        readBack();
        const Rgba p = pixel(80, 60);
        if (c.perSample) {
            EXPECT_GT(p.r, 32) << p;
            EXPECT_LT(p.r, 96) << p;
        } else {
            EXPECT_EQ(p.r, 0) << p;
        }
        EXPECT_TRUE(near(p, {p.r, c.defines.g, c.defines.b, 255})) << p;
    }
    gl_->glFeatures.sampleShading = true;
}

// Loads a file and returns the result with the errors buffer's text.
std::pair<HRESULT, std::string> load(IDirect3DDevice9* device, const std::string& path,
                                     ID3DXEffect** effect) {
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr,
                                                 effect, &errors);
    // This marker tells a null errors buffer apart from a buffer with empty text; the missing-file
    // cases compare against it.
    std::string text = "<no buffer>";
    if (errors) {
        // The text is copied into the string before the buffer is released, so the returned value
        // doesn't point into freed memory.
        text = static_cast<const char*>(errors->GetBufferPointer());
        EXPECT_EQ(errors->GetBufferSize(), text.size() + 1) << "zero-terminated";
        errors->Release();
    }
    return {hr, text};
}

TEST_F(GlDeviceTest, ReportsCompileAndParseErrorsAsPathLineMessage) {
    createDevice(windowedParameters(32, 32));
    const std::string valid = lightEffect;
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* message; // part of the message
    };
    std::string compileError = valid;
    compileError.replace(compileError.find("fragColor = light.color"), 9, "fragColour");
    std::string typeError = valid;
    typeError.replace(typeError.find("vec4(position.xy + offset"), 4, "vec3");
    // The same with every pass shaded per sample: SAMPLE_SHADING's lines ahead
    // of the body leave the file's lines where they were.
    std::string perSample = compileError;
    const std::string ask = "sampleShading = true; ";
    for (std::size_t at = perSample.find("cull = none;"); at != std::string::npos;
         at = perSample.find("cull = none;", at + ask.size() + 1)) {
        perSample.insert(at, ask);
    }
    const Case cases[] = {
        {"undeclared", compileError, 11, "fragColour"},
        {"undeclared_per_sample", perSample, 11, "fragColour"},
        {"type", typeError, 10, ""},
        {"parse", "uniform float x;\nin vec3 p : NOWHERE;\n", 2, "unknown semantic 'NOWHERE'"},
    };
    for (const Case& c : cases) {
        const std::string path = writeEffectFile(c.name, c.text);
        ID3DXEffect* effect = nullptr;
        const auto [hr, text] = load(device_, path, &effect);
        EXPECT_LT(hr, 0) << c.name;
        EXPECT_EQ(effect, nullptr);
        const std::string prefix = path + "(" + std::to_string(c.line) + "): ";
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << c.name << ": " << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.name << ": " << text;
        // Three passes share the broken function; its lines are given once.
        std::istringstream lines(text);
        std::set<std::string> distinct;
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            distinct.insert(line);
        }
        EXPECT_EQ(static_cast<int>(distinct.size()), count) << c.name << ": " << text;
    }
    // A missing file gives no text, so the caller reports it in its own words;
    // so does a FIFO, refused at once rather than waited on for a writer.
    const ScratchFolder scratch("vantorel-gl-fifo");
    const std::string fifo = (scratch.path() / "effect.fx").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {std::string(VANTOREL_BINARY_ROOT) + "/no_such_effect.fx", fifo}) {
        ID3DXEffect* effect = nullptr;
        const auto [hr, text] = load(device_, path, &effect);
        EXPECT_LT(hr, 0) << path;
        EXPECT_EQ(text, "<no buffer>") << path;
    }
}

TEST_F(GlDeviceTest, MalformedFilesFailCleanly) {
    createDevice(windowedParameters(32, 32));
    std::string binary;
    for (int i = 0; i < 512; ++i) {
        // 37 is odd, so the products modulo 256 pass through all 256 byte values, zero included,
        // twice in 512 steps. The content is the same on every run.
        binary += static_cast<char>((i * 37) & 0xFF);
    }
    const std::string cases[] = {
        binary,
        std::string((1u << 20) + 10, 'x'), // over the size limit
        "technique",
        "out vec4 c; void vs() { gl_Position = vec4(0.0); } void fs() { c = vec4(1.0); }\n"
        "technique T { pass P { vertex = vs; fragment = fs; } }\nvoid broken( {",
        // Parses, but the GLSL does not link a varying the fragment stage reads.
        "in vec3 p : POSITION;\nout vec4 c;\nvoid vs() { gl_Position = vec4(p, 1.0); }\n"
        "void fs() { c = vec4(undefinedVarying); }\ntechnique T { pass P { vertex = vs; fragment = "
        "fs; } }\n",
    };
    int index = 0;
    for (const std::string& text : cases) {
        // index moves on here, so the files are numbered from 0 while the failure messages below
        // count from 1.
        const std::string path = writeEffectFile("malformed" + std::to_string(index++), text);
        ID3DXEffect* effect = nullptr;
        const auto [hr, errors] = load(device_, path, &effect);
        EXPECT_LT(hr, 0) << index;
        EXPECT_EQ(effect, nullptr);
        // The path and an opening bracket may stand anywhere in the text; unlike the test above,
        // no line number is fixed here.
        EXPECT_NE(errors.find(path + "("), std::string::npos) << index << ": " << errors;
    }
    // Both output pointers are null as well, so the refusal must come back through the return
    // value without writing to either.
    EXPECT_LT(
        D3DXCreateEffectFromFileA(device_, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr),
        0);
}

} // namespace
