/*
 * Composes the two heads-up pages as plain text in a TextBuilder that the caller owns. Both
 * writers only append, so the caller clears the builder first, as drawHudText does before it picks
 * one page by the help setting. The status page takes its values from the HudStatus passed in and
 * reads no render or camera globals.
 */
#include "render/hud_text.h"

namespace {

// Every line but the last ends in a line feed; a blank line is a line feed alone.
constexpr const char* helpPage =
    "Press 1 to switch to first person behavior\n"
    "Press 2 to switch to spectator behavior\n"
    "Press 3 to switch to flight behavior\n"
    "Press 4 to switch to orbit behavior\n"
    "\n"
    "First Person and Spectator behaviors\n"
    "  Press W and S to move forwards and backwards\n"
    "  Press A and D to strafe left and right\n"
    "  Press E and Q to move up and down\n"
    "  Move mouse to free look\n"
    "\n"
    "Flight behavior\n"
    "  Press W and S to move forwards and backwards\n"
    "  Press A and D to yaw left and right\n"
    "  Press E and Q to move up and down\n"
    "  Move mouse up and down to change pitch\n"
    "  Move mouse left and right to change roll\n"
    "\n"
    "Orbit behavior\n"
    "  Press SPACE to enable/disable target Y axis orbiting\n"
    "  Move mouse to orbit the model\n"
    "  Mouse wheel to zoom in and out\n"
    "\n"
    "Press M to enable/disable mouse smoothing\n"
    "Press P to toggle between parallax normal mapping and normal mapping\n"
    "Press T to enable/disable the floor color map texture\n"
    "Press + and - to change camera rotation speed\n"
    "Press , and . to change mouse sensitivity\n"
    "Press SPACE to toggle between target y-axis and free orbiting\n"
    "Press BACKSPACE or middle mouse button to level camera\n"
    "Press ALT and ENTER to toggle full screen\n"
    "Press ESC to exit";

// The label brings its own indent and colon: "  Position:" starts the line "  Position: x:".
void writeVector(TextBuilder& text, const char* label, const Vector3& v) {
    text.text(label)
        .text(" x:")
        .fixed2(v.x)
        .text(" y:")
        .fixed2(v.y)
        .text(" z:")
        .fixed2(v.z)
        .newline();
}

} // namespace

// helpPage ends without a line feed, so the first of the two here ends its last line and the
// second leaves a blank one.
void writeHelpPage(TextBuilder& text) {
    text.text(helpPage).text("\n\nPress H to hide help");
}

void writeStatusPage(TextBuilder& text, const HudStatus& s) {
    text.text("FPS: ").integer(s.framesPerSecond).newline();
    // The count is printed as it stands, so a device without multisampling, whose msaaSamples is
    // 1, shows "1x".
    text.text("Multisample anti-aliasing: ").integer(s.msaaSamples).text("x").newline();
    text.text("Anisotropic filtering: ").integer(s.maxAnisotropy).text("x").newline();
    text.text("Floor effect: ")
        .text(s.parallaxEnabled ? "Parallax normal mapping" : "Normal mapping")
        .newline();
    text.newline();
    text.text("Camera").newline();
    writeVector(text, "  Position:", s.eye);
    writeVector(text, "  Velocity:", s.velocity);
    text.text("  Behavior: ").text(cameraBehaviorName(s.behavior)).newline();
    text.text("  Rotation speed: ").fixed2(s.rotationSpeed).newline();
    text.text("  Orbit style: ").text(s.targetYAxisOrbiting ? "Target Y axis" : "Free").newline();
    text.newline();
    text.text("Mouse").newline();
    text.text("  Smoothing: ").text(s.smoothingEnabled ? "enabled" : "disabled").newline();
    // No newline() here: the closing text starts with two line feeds, which end this line and add
    // the blank one.
    text.text("  Sensitivity: ").fixed2(s.mouseSensitivity);
    text.text("\n\nPress H to display help");
}
