// The program's frame on the real graphics layer issues no redundant GL call:
// after a first frame, an identical frame sets no program, texture, sampler,
// buffer, vertex array, framebuffer, attribute or raster state that GL already
// has. Every such GL call is watched through libepoxy's function pointers and
// checked against GL's own state before it goes out; the device's per-frame
// counts must match what was watched, so they too count real changes only.
#include "app/app_reset.h"
#include "app/hud_status.h"
#include "app/main_window.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/window_procedure.h"
#include "camera/camera_reset.h"
#include "input/input_reset.h"
#include "platform/gl/gl_device.h"
#include "platform/system.h"
#include "render/device.h"
#include "render/effect_parameters.h"
#include "render/frame.h"
#include "render/render_reset.h"
#include "render/scene_settings.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// What one frame sent, by the device's categories, and which calls changed nothing.
struct Watched {
    // Counts every watched call, redundant or not, since the device's own counts are compared with
    // it.
    GlFrameCounts counts;
    // The redundant calls as text, such as "glUseProgram(3)", so that a failed comparison with an
    // empty list prints the offenders.
    std::vector<std::string> redundant;
};

// Global because a GL entry point has no parameter for a context pointer, so the watching
// functions have nowhere else to write.
Watched watched;

// The real entry points, saved when the watch is installed.
struct RealCalls {
    // The watching functions must go out through these members. The plain gl names lead to
    // libepoxy's pointers, which lead back to the watch while it is installed, so using them would
    // recurse without end. Many members share a type, so installWatch() must list its values in
    // exactly this order: a swapped pair such as enable and disable would still compile.
    decltype(epoxy_glUseProgram) useProgram;
    decltype(epoxy_glActiveTexture) activeTexture;
    decltype(epoxy_glBindTexture) bindTexture;
    decltype(epoxy_glBindSampler) bindSampler;
    decltype(epoxy_glBindBuffer) bindBuffer;
    decltype(epoxy_glBindVertexArray) bindVertexArray;
    decltype(epoxy_glBindFramebuffer) bindFramebuffer;
    decltype(epoxy_glVertexAttribPointer) vertexAttribPointer;
    decltype(epoxy_glEnableVertexAttribArray) enableVertexAttribArray;
    decltype(epoxy_glDisableVertexAttribArray) disableVertexAttribArray;
    decltype(epoxy_glEnable) enable;
    decltype(epoxy_glDisable) disable;
    decltype(epoxy_glDepthMask) depthMask;
    decltype(epoxy_glCullFace) cullFace;
    decltype(epoxy_glBlendFunc) blendFunc;
    decltype(epoxy_glBlendFuncSeparate) blendFuncSeparate;
    decltype(epoxy_glViewport) viewport;
    decltype(epoxy_glScissor) scissor;
};

RealCalls real;

// For names with a single value only. GL writes as many integers as the name has, so GL_VIEWPORT
// with its four would run past value; sameBox() is for those. The query is not itself watched and
// so adds nothing to the counts.
GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The caller works out changesNothing before it forwards the call. Asked afterwards, GL would
// already hold the new value and every call would look redundant.
void note(int& count, bool changesNothing, const std::string& call) {
    ++count;
    if (changesNothing) {
        watched.redundant.push_back(call);
    }
}

// A negative b means that there is no second argument: named("glUseProgram", 3) gives
// "glUseProgram(3)" and named("glBindTexture", 0, 5) gives "glBindTexture(0, 5)". The wide type
// keeps large unsigned GL names from turning negative and being dropped.
std::string named(const char* call, long long a, long long b = -1) {
    return std::string(call) + "(" + std::to_string(a) + (b >= 0 ? ", " + std::to_string(b) : "") +
           ")";
}

// The pattern for all the watching functions: ask GL for its present value, note the call, then
// pass it on unchanged. The signature and APIENTRY must match the libepoxy pointer that it
// replaces.
void APIENTRY useProgram(GLuint program) {
    note(watched.counts.programBinds, integer(GL_CURRENT_PROGRAM) == static_cast<GLint>(program),
         named("glUseProgram", program));
    real.useProgram(program);
}

void APIENTRY activeTexture(GLenum unit) {
    // GL reports the active unit as GL_TEXTURE0 plus its index, the same form as the argument, so
    // the two compare directly. Only the text takes the base off: GL_TEXTURE0 + 2 is shown as 2.
    note(watched.counts.textureUnitSelects, integer(GL_ACTIVE_TEXTURE) == static_cast<GLint>(unit),
         named("glActiveTexture", unit - GL_TEXTURE0));
    real.activeTexture(unit);
}

void APIENTRY bindTexture(GLenum target, GLuint texture) {
    // The binding belongs to the active unit, so the same texture bound on another unit is a real
    // change. Only the 2D binding is queried, so a bind to a different target is counted but not
    // called redundant.
    note(watched.counts.textureBinds,
         target == GL_TEXTURE_2D && integer(GL_TEXTURE_BINDING_2D) == static_cast<GLint>(texture),
         named("glBindTexture", integer(GL_ACTIVE_TEXTURE) - GL_TEXTURE0, texture));
    real.bindTexture(target, texture);
}

void APIENTRY bindSampler(GLuint unit, GLuint sampler) {
    // GL_SAMPLER_BINDING answers for the active unit alone, while glBindSampler names its unit
    // directly. So the unit is selected, read and switched back.
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    // Goes through the saved pointer, because this switch belongs to the watch and must not be
    // counted as one of the device's.
    real.activeTexture(GL_TEXTURE0 + unit);
    const GLint bound = integer(GL_SAMPLER_BINDING);
    // The program's unit must be active again before the call goes on, or its next glBindTexture
    // would land on the wrong unit.
    real.activeTexture(static_cast<GLenum>(active));
    note(watched.counts.samplerBinds, bound == static_cast<GLint>(sampler),
         named("glBindSampler", unit, sampler));
    real.bindSampler(unit, sampler);
}

void APIENTRY bindBuffer(GLenum target, GLuint buffer) {
    // The element array binding is part of the bound vertex array object, unlike GL_ARRAY_BUFFER.
    // After another vertex array is bound, binding the same index buffer can therefore be a real
    // change, and the query sees that.
    const GLenum binding = target == GL_ELEMENT_ARRAY_BUFFER ? GL_ELEMENT_ARRAY_BUFFER_BINDING
                                                             : GL_ARRAY_BUFFER_BINDING;
    note(watched.counts.bufferBinds, integer(binding) == static_cast<GLint>(buffer),
         named("glBindBuffer", target, buffer));
    real.bindBuffer(target, buffer);
}

// Binding a vertex array also swaps the attribute state and the index buffer binding, which is why
// the other checks query GL each time and keep no copy of their own.
void APIENTRY bindVertexArray(GLuint vertexArray) {
    note(watched.counts.vertexArrayBinds,
         integer(GL_VERTEX_ARRAY_BINDING) == static_cast<GLint>(vertexArray),
         named("glBindVertexArray", vertexArray));
    real.bindVertexArray(vertexArray);
}

void APIENTRY bindFramebuffer(GLenum target, GLuint framebuffer) {
    // GL has separate draw and read bindings, and any target other than those two is taken to set
    // both. With draw at 1 and read at 0, binding 1 to GL_FRAMEBUFFER still changes the read side,
    // so it is not redundant.
    const auto name = static_cast<GLint>(framebuffer);
    const bool drawSame = integer(GL_DRAW_FRAMEBUFFER_BINDING) == name;
    const bool readSame = integer(GL_READ_FRAMEBUFFER_BINDING) == name;
    const bool same = target == GL_DRAW_FRAMEBUFFER   ? drawSame
                      : target == GL_READ_FRAMEBUFFER ? readSame
                                                      : drawSame && readSame;
    note(watched.counts.framebufferBinds, same, named("glBindFramebuffer", target, framebuffer));
    real.bindFramebuffer(target, framebuffer);
}

// Reads one value of an attribute from the vertex array bound at the moment, so the answer is only
// good until another one is bound.
GLint attribute(GLuint location, GLenum name) {
    GLint value = 0;
    glGetVertexAttribiv(location, name, &value);
    return value;
}

void APIENTRY vertexAttribPointer(GLuint location, GLint size, GLenum type, GLboolean normalized,
                                  GLsizei stride, const void* pointer) {
    // The pointer, usually an offset into the buffer, has its own query because it does not fit
    // the integer one.
    void* current = nullptr;
    glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &current);
    // glVertexAttribPointer also records the buffer bound to GL_ARRAY_BUFFER at the time of the
    // call. Equal arguments with another buffer bound are thus a real change, so the buffer is
    // compared along with the size, type, normalization, stride and pointer.
    const bool same =
        attribute(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING) ==
            integer(GL_ARRAY_BUFFER_BINDING) &&
        attribute(location, GL_VERTEX_ATTRIB_ARRAY_SIZE) == size &&
        attribute(location, GL_VERTEX_ATTRIB_ARRAY_TYPE) == static_cast<GLint>(type) &&
        attribute(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED) == normalized &&
        attribute(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE) == stride && current == pointer;
    note(watched.counts.attributeChanges, same, named("glVertexAttribPointer", location));
    real.vertexAttribPointer(location, size, type, normalized, stride, pointer);
}

void APIENTRY enableVertexAttribArray(GLuint location) {
    // Enabling, disabling and pointing an attribute share one count, as the device's
    // attributeChanges must match their sum.
    note(watched.counts.attributeChanges,
         attribute(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED) == GL_TRUE,
         named("glEnableVertexAttribArray", location));
    real.enableVertexAttribArray(location);
}

void APIENTRY disableVertexAttribArray(GLuint location) {
    note(watched.counts.attributeChanges,
         attribute(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED) == GL_FALSE,
         named("glDisableVertexAttribArray", location));
    real.disableVertexAttribArray(location);
}

void APIENTRY enable(GLenum capability) {
    // GL's answer covers whatever capability is passed, so no list has to be kept here. A second
    // glEnable(GL_DEPTH_TEST) in a row is redundant; one after a glDisable is not.
    note(watched.counts.stateChanges, glIsEnabled(capability) == GL_TRUE,
         named("glEnable", capability));
    real.enable(capability);
}

void APIENTRY disable(GLenum capability) {
    note(watched.counts.stateChanges, glIsEnabled(capability) == GL_FALSE,
         named("glDisable", capability));
    real.disable(capability);
}

void APIENTRY depthMask(GLboolean flag) {
    // The write mask is a boolean in GL and is read as one, so it compares with flag without a
    // conversion.
    GLboolean current = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &current);
    note(watched.counts.stateChanges, current == flag, named("glDepthMask", flag));
    real.depthMask(flag);
}

void APIENTRY cullFace(GLenum face) {
    // GL_CULL_FACE_MODE is the face to cull. Whether culling is on at all is a separate switch,
    // watched by enable() and disable().
    note(watched.counts.stateChanges, integer(GL_CULL_FACE_MODE) == static_cast<GLint>(face),
         named("glCullFace", face));
    real.cullFace(face);
}

// GL keeps separate source and destination factors for colour and for alpha, and a blend call is
// redundant only if all four stay as they are.
bool sameBlend(GLenum sourceColor, GLenum destinationColor, GLenum sourceAlpha,
               GLenum destinationAlpha) {
    return integer(GL_BLEND_SRC_RGB) == static_cast<GLint>(sourceColor) &&
           integer(GL_BLEND_DST_RGB) == static_cast<GLint>(destinationColor) &&
           integer(GL_BLEND_SRC_ALPHA) == static_cast<GLint>(sourceAlpha) &&
           integer(GL_BLEND_DST_ALPHA) == static_cast<GLint>(destinationAlpha);
}

void APIENTRY blendFunc(GLenum source, GLenum destination) {
    // glBlendFunc sets the colour and alpha factors alike, so its pair is passed twice. After a
    // glBlendFuncSeparate with other alpha factors it is a real change even if the colour factors
    // agree.
    note(watched.counts.stateChanges, sameBlend(source, destination, source, destination),
         named("glBlendFunc", source, destination));
    real.blendFunc(source, destination);
}

void APIENTRY blendFuncSeparate(GLenum sourceColor, GLenum destinationColor, GLenum sourceAlpha,
                                GLenum destinationAlpha) {
    // All four factors are compared, but the text shows just the two for colour.
    note(watched.counts.stateChanges,
         sameBlend(sourceColor, destinationColor, sourceAlpha, destinationAlpha),
         named("glBlendFuncSeparate", sourceColor, destinationColor));
    real.blendFuncSeparate(sourceColor, destinationColor, sourceAlpha, destinationAlpha);
}

// For names whose state is four integers in the order x, y, width, height, as GL_VIEWPORT and
// GL_SCISSOR_BOX are.
bool sameBox(GLenum name, GLint x, GLint y, GLsizei width, GLsizei height) {
    std::array<GLint, 4> box{};
    glGetIntegerv(name, box.data());
    return box == std::array<GLint, 4>{x, y, width, height};
}

void APIENTRY viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // The position counts in the comparison, though the text gives only the size: a viewport that
    // moves without resizing is a real change.
    note(watched.counts.stateChanges, sameBox(GL_VIEWPORT, x, y, width, height),
         named("glViewport", width, height));
    real.viewport(x, y, width, height);
}

void APIENTRY scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    note(watched.counts.stateChanges, sameBox(GL_SCISSOR_BOX, x, y, width, height),
         named("glScissor", width, height));
    real.scissor(x, y, width, height);
}

// Puts the watching functions in place of libepoxy's pointers. The pointers
// must already lead to the driver (every call used once), or libepoxy's
// first-call resolver would write over the watch.
void installWatch() {
    // The pointers have to be saved before any is replaced. Installing twice without removeWatch()
    // in between would save the watching functions as the real ones, and each would then call
    // itself. The values go in the order of RealCalls' members.
    real = {epoxy_glUseProgram,
            epoxy_glActiveTexture,
            epoxy_glBindTexture,
            epoxy_glBindSampler,
            epoxy_glBindBuffer,
            epoxy_glBindVertexArray,
            epoxy_glBindFramebuffer,
            epoxy_glVertexAttribPointer,
            epoxy_glEnableVertexAttribArray,
            epoxy_glDisableVertexAttribArray,
            epoxy_glEnable,
            epoxy_glDisable,
            epoxy_glDepthMask,
            epoxy_glCullFace,
            epoxy_glBlendFunc,
            epoxy_glBlendFuncSeparate,
            epoxy_glViewport,
            epoxy_glScissor};
    epoxy_glUseProgram = useProgram;
    epoxy_glActiveTexture = activeTexture;
    epoxy_glBindTexture = bindTexture;
    epoxy_glBindSampler = bindSampler;
    epoxy_glBindBuffer = bindBuffer;
    epoxy_glBindVertexArray = bindVertexArray;
    epoxy_glBindFramebuffer = bindFramebuffer;
    epoxy_glVertexAttribPointer = vertexAttribPointer;
    epoxy_glEnableVertexAttribArray = enableVertexAttribArray;
    epoxy_glDisableVertexAttribArray = disableVertexAttribArray;
    epoxy_glEnable = enable;
    epoxy_glDisable = disable;
    epoxy_glDepthMask = depthMask;
    epoxy_glCullFace = cullFace;
    epoxy_glBlendFunc = blendFunc;
    epoxy_glBlendFuncSeparate = blendFuncSeparate;
    epoxy_glViewport = viewport;
    epoxy_glScissor = scissor;
}

// Needs an installWatch() before it: until then real holds null pointers, and copying those would
// break every later call. A call added to the watch must be put back here as well, or it would go
// on counting outside the watched frame.
void removeWatch() {
    epoxy_glUseProgram = real.useProgram;
    epoxy_glActiveTexture = real.activeTexture;
    epoxy_glBindTexture = real.bindTexture;
    epoxy_glBindSampler = real.bindSampler;
    epoxy_glBindBuffer = real.bindBuffer;
    epoxy_glBindVertexArray = real.bindVertexArray;
    epoxy_glBindFramebuffer = real.bindFramebuffer;
    epoxy_glVertexAttribPointer = real.vertexAttribPointer;
    epoxy_glEnableVertexAttribArray = real.enableVertexAttribArray;
    epoxy_glDisableVertexAttribArray = real.disableVertexAttribArray;
    epoxy_glEnable = real.enable;
    epoxy_glDisable = real.disable;
    epoxy_glDepthMask = real.depthMask;
    epoxy_glCullFace = real.cullFace;
    epoxy_glBlendFunc = real.blendFunc;
    epoxy_glBlendFuncSeparate = real.blendFuncSeparate;
    epoxy_glViewport = real.viewport;
    epoxy_glScissor = real.scissor;
}

// A vector lets the test framework compare and print the counts, with the position telling the
// category: the first is program binds, the last state changes. A field added to GlFrameCounts
// goes unchecked until it is listed here.
std::vector<int> asList(const GlFrameCounts& c) {
    return {c.programBinds,     c.textureBinds,     c.textureUnitSelects,
            c.samplerBinds,     c.bufferBinds,      c.vertexArrayBinds,
            c.framebufferBinds, c.attributeChanges, c.stateChanges};
}

// Gives each test its own window class, window and started application, so that the frames run
// through the program's real path. Only the drawing is driven by hand; no message loop runs
// between frames.
class StateShadowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program keeps its state in globals, which would otherwise carry over from an earlier
        // test in the same process.
        resetAppGlobals();
        resetInputGlobals();
        resetRenderGlobals();
        resetCameraGlobals();
        windowClass_.cbSize = sizeof windowClass_;
        windowClass_.lpfnWndProc = windowProc;
        windowClass_.hInstance = GetModuleHandleA(nullptr);
        windowClass_.lpszClassName = "StateShadowTest";
        ASSERT_NE(RegisterClassExA(&windowClass_), 0);
        // The window must exist before initApplication(), and the application must be started
        // before device can give its GL side.
        mainWindow = createMainWindow(windowClass_);
        ASSERT_NE(mainWindow, nullptr);
        ShowWindow(mainWindow, SW_SHOWNORMAL);
        ASSERT_TRUE(initApplication());
        gl_ = glDeviceOf(device);
        ASSERT_NE(gl_, nullptr);
    }

    void TearDown() override {
        // The framework calls TearDown() even when an assertion stopped SetUp(), hence the check
        // for a null window. The application shuts down first, while the window is still there.
        shutdownApplication();
        if (mainWindow != nullptr) {
            DestroyWindow(mainWindow);
        }
        MSG message;
        // The message queue belongs to the thread, not to the window, so whatever is left in it
        // would reach the next test.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Comes after the window is destroyed, since a class in use cannot be unregistered. If the
        // name stayed registered, the next SetUp() would fail to register it.
        UnregisterClassA("StateShadowTest", windowClass_.hInstance);
    }

    // One frame as the main loop makes it, without new input.
    static void frame() {
        // The effects' parameters are brought up to date first, because the frame draws with them.
        updateFloorEffectParameters();
        updateModelEffectParameters();
        renderFrame(mainWindow, gatherHudStatus());
    }

    // A second frame watched call by call; its counts are checked against the device's.
    Watched watchedFrame() {
        // Needs an earlier frame() in the same test, so that the entry points are resolved. The
        // watch covers the frame alone and is removed before the counts are compared. The result
        // is a copy, since the next watched frame starts the global afresh.
        watched = Watched{};
        installWatch();
        frame();
        removeWatch();
        EXPECT_EQ(asList(lastFrameCounts(*gl_)), asList(watched.counts))
            << "the device counted exactly the GL calls it made";
        return watched;
    }

    WNDCLASSEXA windowClass_{};
    // Borrowed from device for reading its counts; it is not released here and must not be used
    // after shutdownApplication().
    GlDevice* gl_ = nullptr;
};

TEST_F(StateShadowTest, ASecondIdenticalFrameChangesOnlyWhatDiffers) {
    // Parallax adds the height map and a second floor technique; both
    // settings draw the same frame twice.
    for (const bool parallax : {false, true}) {
        SCOPED_TRACE(parallax ? "parallax" : "normal mapping");
        sceneSettings.parallaxEnabled = parallax;
        // Not watched: after the setting changes, this frame brings GL to the state in which a
        // frame of this kind ends.
        frame();
        const Watched second = watchedFrame();
        EXPECT_EQ(second.redundant, std::vector<std::string>{});
        // Also proves that the watch was in place; with no calls seen, the empty list above would
        // mean nothing.
        EXPECT_GT(second.counts.programBinds, 0) << "floor, ship and text each bind theirs";
        // Equal counts in a third frame show that no state drifts from one frame to the next.
        const Watched third = watchedFrame();
        EXPECT_EQ(asList(third.counts), asList(second.counts)) << "a steady frame stays steady";
        EXPECT_EQ(third.redundant, std::vector<std::string>{});
    }
}

TEST_F(StateShadowTest, TheHelpPageAndTheStatusPageDrawWithoutRedundantCalls) {
    frame();
    sceneSettings.showHelp = true;
    // Lets the help page settle before it is watched.
    frame();
    EXPECT_EQ(watchedFrame().redundant, std::vector<std::string>{});
    sceneSettings.showHelp = false;
    // Here no unwatched frame comes between, so the very switch back from the help page must also
    // do without redundant calls.
    EXPECT_EQ(watchedFrame().redundant, std::vector<std::string>{});
}

} // namespace
