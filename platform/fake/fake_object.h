#pragma once
// Inside the graphics fake: the reference-counted base of its objects, the
// registry of live objects by log name, and the text helpers for log lines.
#include "platform/fake/call_log.h"
#include "platform/fake/fake_graphics.h"

#include <string>
#include <string_view>

namespace fake {

// Bookkeeping every fake object shares; registered while alive.
class Tracked {
  public:
    explicit Tracked(std::string name);
    virtual ~Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    const std::string& name() const { return name_; }
    // Makes the object findable by the pointer the program holds.
    void registerInterface(const void* interfacePointer);
    // Keeps the object but no longer lists it as alive or findable.
    void unregisterInterface();

  private:
    std::string name_;
    const void* interface_ = nullptr;
};

// Tracked object behind the interface I; Release logs and deletes at zero.
template <class I> class Object : public I, public Tracked {
  public:
    explicit Object(std::string name) : Tracked(std::move(name)) {
        registerInterface(static_cast<I*>(this));
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        record(name() + ".Release()");
        ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

  protected:
    // Logs object.method(arguments) and returns the scripted or normal result.
    HRESULT call(std::string_view method, const std::string& arguments, HRESULT normal = D3D_OK) {
        record(name() + "." + std::string(method) + "(" + arguments + ")");
        return scriptedResult(name(), method, normal);
    }

  private:
    ULONG references_ = 1;
};

// The tracked object for a pointer the program holds, or nullptr.
Tracked* findTracked(const void* interfacePointer);
template <class T> T* findAs(const void* interfacePointer) {
    return dynamic_cast<T*>(findTracked(interfacePointer));
}

// A new name "stem#n", numbered per stem from 1 since the last reset.
std::string numberedName(std::string_view stem);
// The file name of path without folders and extension: "a/b/floor.dds" -> "floor".
std::string fileStem(std::string_view path);
void reportMisuse(std::string what);
void resetObjectRegistry();

// Text for log arguments.
std::string text(float value);
std::string text(const float* values, std::size_t count);
std::string hex(unsigned long long value);
std::string text(const RECT* rect);
std::string text(const D3DPRESENT_PARAMETERS& parameters);
inline std::string text(const char* value) {
    return value ? value : "null";
}

// Effects and fonts list their "told of the loss" flag while they live, so
// that the device can check a Reset against them.
void registerLossFlag(const bool* lost);
void unregisterLossFlag(const bool* lost);
bool everyEffectAndFontLost();

// A buffer of size zeroed bytes; *data points at them.
ID3DXBuffer* newBuffer(std::string name, std::size_t size, unsigned char** data);

void resetEffectRecords();
void resetFontRecords();
void resetDeviceRecords();

} // namespace fake
