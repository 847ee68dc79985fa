/*
 * Keeps track of the fake's objects so that the pointers a program holds can be turned back into
 * log names. An object enters the registry when constructed, becomes findable once its interface
 * pointer is registered, and leaves on destruction. The same registry holds the name counters, the
 * misuse list and the loss flags of effects and fonts. Text helpers format values for log lines,
 * and resetGraphics() returns the shared state to its defaults without touching objects still
 * held.
 */
#include "platform/fake/fake_object.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace fake {
namespace {

struct Registry {
    // A null interface pointer marks an object that exists but is not to be listed as live.
    std::map<const Tracked*, const void*> alive; // object -> interface pointer
    std::map<const void*, Tracked*> byInterface;
    std::map<std::string, int, std::less<>> counters;
    std::vector<std::string> misuse;
    std::set<const bool*> lossFlags;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

// The name is known before the interface pointer is, so the entry starts hidden from liveObjects()
// until registerInterface() fills it in.
Tracked::Tracked(std::string name) : name_(std::move(name)) {
    registry().alive[this] = nullptr;
}

Tracked::~Tracked() {
    registry().alive.erase(this);
    // Already null after unregisterInterface(), in which case there is no lookup entry left to
    // remove.
    if (interface_ != nullptr) {
        registry().byInterface.erase(interface_);
    }
}

// The interface pointer is stored separately because Tracked is a second base of Object, so its
// address differs from the pointer the program holds.
void Tracked::registerInterface(const void* interfacePointer) {
    interface_ = interfacePointer;
    registry().alive[this] = interfacePointer;
    registry().byInterface[interfacePointer] = this;
}

void Tracked::unregisterInterface() {
    if (interface_ != nullptr) {
        registry().byInterface.erase(interface_);
    }
    interface_ = nullptr;
    registry().alive[this] = nullptr;
}

Tracked* findTracked(const void* interfacePointer) {
    auto found = registry().byInterface.find(interfacePointer);
    return found == registry().byInterface.end() ? nullptr : found->second;
}

void registerLossFlag(const bool* lost) {
    registry().lossFlags.insert(lost);
}

void unregisterLossFlag(const bool* lost) {
    registry().lossFlags.erase(lost);
}

// True when no effect or font is alive, since there is then nothing left to tell.
bool everyEffectAndFontLost() {
    for (const bool* lost : registry().lossFlags) {
        if (!*lost) {
            return false;
        }
    }
    return true;
}

std::string numberedName(std::string_view stem) {
    // A new counter starts at 0 and is raised before use, so the first name for "vertexBuffer" is
    // "vertexBuffer#1".
    int number = ++registry().counters[std::string(stem)];
    return std::string(stem) + "#" + std::to_string(number);
}

std::string fileStem(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The dot is sought after the last slash, so dots in folder names do not count: "v1.2/rock"
    // gives "rock". Only the last extension goes: "floor.color.dds" gives "floor.color".
    std::size_t dot = name.find_last_of('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

void reportMisuse(std::string what) {
    // Must come before the push_back, which moves the text away.
    record("MISUSE: " + what);
    registry().misuse.push_back(std::move(what));
}

// Objects and loss flags stay, as held objects still need them. Numbering restarts, so a new
// object can get the same name as one still held.
void resetObjectRegistry() {
    registry().counters.clear();
    registry().misuse.clear();
}

const std::vector<std::string>& misuse() {
    return registry().misuse;
}

std::string nameOf(const void* object) {
    if (object == nullptr) {
        return "null";
    }
    Tracked* tracked = findTracked(object);
    return tracked ? tracked->name() : "?";
}

std::vector<std::string> liveObjects() {
    std::vector<std::string> names;
    for (const auto& [object, interfacePointer] : registry().alive) {
        if (interfacePointer != nullptr) {
            names.push_back(object->name());
        }
    }
    // The map is ordered by address, which varies between runs; sorting makes the list comparable
    // in tests.
    std::sort(names.begin(), names.end());
    return names;
}

std::string text(float value) {
    char buffer[32];
    // %g keeps six significant digits and drops trailing zeros: 1.0 becomes "1" and 1234567
    // becomes "1.23457e+06".
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

std::string text(const float* values, std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        joined += (i == 0 ? "" : " ") + text(values[i]);
    }
    return joined;
}

std::string hex(unsigned long long value) {
    // Enough for "0x", 16 digits and the terminating zero.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llX", value);
    return buffer;
}

std::string text(const RECT* rect) {
    if (rect == nullptr) {
        return "null";
    }
    return std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
           std::to_string(rect->right) + "," + std::to_string(rect->bottom);
}

std::string text(const D3DPRESENT_PARAMETERS& p) {
    return std::to_string(p.BackBufferWidth) + "x" + std::to_string(p.BackBufferHeight) +
           " format=" + std::to_string(p.BackBufferFormat) +
           " count=" + std::to_string(p.BackBufferCount) +
           " multisample=" + std::to_string(p.MultiSampleType) +
           " quality=" + std::to_string(p.MultiSampleQuality) +
           " swap=" + std::to_string(p.SwapEffect) +
           " window=" + (p.hDeviceWindow ? "set" : "null") +
           " windowed=" + std::to_string(p.Windowed) +
           " autoDepth=" + std::to_string(p.EnableAutoDepthStencil) +
           " depthFormat=" + std::to_string(p.AutoDepthStencilFormat) + " flags=" + hex(p.Flags) +
           " refresh=" + std::to_string(p.FullScreen_RefreshRateInHz) +
           " interval=" + hex(p.PresentationInterval);
}

GraphicsState& graphicsState() {
    static GraphicsState state;
    return state;
}

void resetGraphics() {
    // Assigns into the existing object, so references from graphicsState() stay valid, though
    // references to entries of its maps do not.
    graphicsState() = GraphicsState{};
    resetObjectRegistry();
    resetEffectRecords();
    resetFontRecords();
    resetDeviceRecords();
    clearCalls();
    clearScripts();
}

} // namespace fake
