// The fake vertex buffers, vertex declarations, textures and surfaces: real
// memory behind every lock, with a guard past the end to catch overruns.
#include "platform/fake/fake_resources.h"

#include "platform/fake/fake_object.h"

#include <algorithm>
#include <memory>

namespace fake {
namespace {

// A write that lands in the 64 bytes past the end changes this pattern, and the next unlock
// notices it.
constexpr std::size_t guardSize = 64;
constexpr unsigned char guardByte = 0xCD;

// Bytes of one lockable resource followed by the guard.
class GuardedMemory {
  public:
    // The usable bytes start as zero and only the tail gets the pattern: a size of 16 makes an
    // 80-byte block with the guard in bytes 16 to 79.
    explicit GuardedMemory(std::size_t size) : size_(size), bytes_(size + guardSize, 0) {
        std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(size_), bytes_.end(), guardByte);
    }
    // The vector is never resized after construction, so this pointer holds for the life of the
    // object, across repeated locks.
    unsigned char* data() { return bytes_.data(); }
    std::size_t size() const { return size_; }
    bool guardIntact() const {
        return std::all_of(bytes_.begin() + static_cast<std::ptrdiff_t>(size_), bytes_.end(),
                           [](unsigned char b) { return b == guardByte; });
    }
    // Copies the usable bytes only; the guard stays out of what a test compares.
    std::vector<unsigned char> contents() const {
        return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_)};
    }

  private:
    std::size_t size_;
    std::vector<unsigned char> bytes_;
};

// A single flag tracks the lock. Wrong use is reported and the call then carries on, so one
// mistake does not change what the caller gets back.
class VertexBuffer final : public Object<IDirect3DVertexBuffer9> {
  public:
    explicit VertexBuffer(UINT length) : Object(numberedName("vertexBuffer")), memory_(length) {}
    ~VertexBuffer() override {
        if (locked_) {
            reportMisuse(name() + " released while locked");
        }
    }

    // The size is logged but not compared with the length. A writer that goes too far is found
    // through the guard in Unlock.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
        HRESULT result =
            call("Lock", std::to_string(offset) + ", " + std::to_string(size) + ", " + hex(flags));
        // An offset equal to the length passes and yields a pointer to the first guard byte: with
        // length 64, offset 64 is accepted and 65 is refused.
        if (data == nullptr || offset > memory_.size()) {
            return D3DERR_INVALIDCALL;
        }
        *data = nullptr;
        // On a failed result the caller gets a null pointer and the buffer stays unlocked, so no
        // Unlock is due.
        if (SUCCEEDED(result)) {
            if (locked_) {
                reportMisuse(name() + " locked twice");
            }
            // Locks do not nest: after a second Lock, one Unlock clears the flag for both.
            locked_ = true;
            *data = memory_.data() + offset;
        }
        return result;
    }
    HRESULT Unlock() override {
        if (!locked_) {
            reportMisuse(name() + " unlocked without a lock");
        }
        locked_ = false;
        // Checked here because the writer is done with the memory by now. The guard is not
        // refilled, so each later Unlock reports the same overrun again.
        if (!memory_.guardIntact()) {
            reportMisuse(name() + " written past its end");
        }
        return call("Unlock", "");
    }

    std::vector<unsigned char> contents() const { return memory_.contents(); }

  private:
    GuardedMemory memory_;
    bool locked_ = false;
};

class VertexDeclaration final : public Object<IDirect3DVertexDeclaration9> {
  public:
    // Copies up to and including the end marker, the element whose Stream is 0xFF; two real
    // elements give three entries. The pointer must not be null, and without a marker the copy
    // ends after MAX_FVF_DECL_SIZE elements.
    explicit VertexDeclaration(const D3DVERTEXELEMENT9* elements)
        : Object(numberedName("declaration")) {
        for (UINT i = 0; i < MAX_FVF_DECL_SIZE; ++i) {
            elements_.push_back(elements[i]);
            if (elements[i].Stream == 0xFF) {
                break;
            }
        }
    }
    const std::vector<D3DVERTEXELEMENT9>& elements() const { return elements_; }

  private:
    std::vector<D3DVERTEXELEMENT9> elements_;
};

class Texture;

// One level of a texture. The texture owns it; a GetSurfaceLevel reference
// keeps it listed as alive, and its Release drops only that reference.
class Surface final : public IDirect3DSurface9, public Tracked {
  public:
    Surface(std::string name, UINT width, UINT height)
        : Tracked(std::move(name)), width_(width), height_(height) {}
    ~Surface() override {
        if (locked_) {
            reportMisuse(this->name() + " destroyed while locked");
        }
    }

    // The count starts at 0 because the texture's ownership is not counted. Going from 0 to 1
    // registers the surface as alive; further calls only count.
    ULONG AddRef() override {
        if (references_++ == 0) {
            // Registered under its interface pointer, the same one the Texture destructor looks
            // up.
            registerInterface(static_cast<IDirect3DSurface9*>(this));
        }
        return references_;
    }
    ULONG Release() override {
        record(name() + ".Release()");
        // Returning here keeps the unsigned count from wrapping below zero.
        if (references_ == 0) {
            reportMisuse(name() + " released more often than referenced");
            return 0;
        }
        // Reaching zero only takes the surface off the list. The object is not deleted, and a
        // later GetSurfaceLevel can register it again.
        if (--references_ == 0) {
            unregisterInterface();
        }
        return references_;
    }
    // The rectangle is only logged: pBits points at the first row whatever it says.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
        record(name() + ".LockRect(" + text(rect) + ", " + hex(flags) + ")");
        HRESULT result = scriptedResult(name(), "LockRect", D3D_OK);
        if (locked == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        if (FAILED(result)) {
            return result;
        }
        // Memory is made at the first successful lock and kept, so the bytes survive from lock to
        // lock and a later change of surfacePitch does not reach this surface.
        if (!memory_) {
            INT scripted = graphicsState().surfacePitch;
            // Without a scripted pitch a row takes four bytes per pixel: a 4 x 4 surface has pitch
            // 16 and 64 bytes, and a scripted pitch of 32 makes that 128 bytes.
            pitch_ = scripted > 0 ? scripted : static_cast<INT>(width_ * 4);
            memory_ = std::make_unique<GuardedMemory>(static_cast<std::size_t>(pitch_) * height_);
        }
        if (locked_) {
            reportMisuse(name() + " locked twice");
        }
        locked_ = true;
        locked->Pitch = pitch_;
        locked->pBits = memory_->data();
        return result;
    }
    HRESULT UnlockRect() override {
        if (!locked_) {
            reportMisuse(name() + " unlocked without a lock");
        }
        locked_ = false;
        // The memory is still missing when an unlock comes before any successful lock.
        if (memory_ && !memory_->guardIntact()) {
            reportMisuse(name() + " written past its last row");
        }
        record(name() + ".UnlockRect()");
        // A scripted failure changes only the return value; the surface is already unlocked.
        return scriptedResult(name(), "UnlockRect", D3D_OK);
    }

    // Before the first successful lock only the row count is filled in, and the other fields keep
    // their defaults.
    SurfaceContents contents() const {
        SurfaceContents view;
        view.rows = height_;
        if (memory_) {
            view.pitch = pitch_;
            view.bytes = memory_->contents();
            view.guardIntact = memory_->guardIntact();
        }
        return view;
    }

  private:
    UINT width_, height_;
    INT pitch_ = 0;
    std::unique_ptr<GuardedMemory> memory_;
    ULONG references_ = 0;
    bool locked_ = false;
};

class Texture final : public Object<IDirect3DTexture9> {
  public:
    // Each level halves both sides but stops at 1, so 8 x 2 with four levels gives 8 x 2, 4 x 1, 2
    // x 1 and 1 x 1.
    Texture(std::string name, UINT width, UINT height, UINT levels) : Object(std::move(name)) {
        for (UINT level = 0; level < levels; ++level) {
            UINT w = std::max(1u, width >> level), h = std::max(1u, height >> level);
            // The parameter has been moved from by now and hides the method, hence this->name().
            levels_.push_back(
                std::make_unique<Surface>(this->name() + ".level" + std::to_string(level), w, h));
        }
    }
    // The body runs before levels_ is destroyed, so the surfaces can still be looked up and named.
    // One that is still listed has a reference its holder never released.
    ~Texture() override {
        for (const auto& surface : levels_) {
            if (findTracked(static_cast<IDirect3DSurface9*>(surface.get())) != nullptr) {
                reportMisuse(surface->name() + " still referenced when its texture went");
            }
        }
    }

    DWORD GetLevelCount() override {
        record(name() + ".GetLevelCount()");
        return static_cast<DWORD>(levels_.size());
    }
    // A successful call adds a reference that the caller must release. The pointer is good only
    // while the texture lives, because the texture owns the surface.
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override {
        HRESULT result = call("GetSurfaceLevel", std::to_string(level));
        if (surface == nullptr || level >= levels_.size()) {
            return D3DERR_INVALIDCALL;
        }
        *surface = nullptr;
        if (SUCCEEDED(result)) {
            levels_[level]->AddRef();
            *surface = levels_[level].get();
        }
        return result;
    }

    const Surface* level(UINT index) const {
        return index < levels_.size() ? levels_[index].get() : nullptr;
    }

  private:
    std::vector<std::unique_ptr<Surface>> levels_;
};

// Counts the halvings until both sides are 1: 5 x 3 goes to 2 x 1 and then 1 x 1, so three levels.
UINT fullChainLength(UINT width, UINT height) {
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

} // namespace

IDirect3DVertexBuffer9* newVertexBuffer(UINT length) {
    return new VertexBuffer(length);
}

IDirect3DVertexDeclaration9* newVertexDeclaration(const D3DVERTEXELEMENT9* elements) {
    return new VertexDeclaration(elements);
}

// Caps the request at the full chain: a 4 x 4 texture gets three levels for 0 or 10, and two for
// 2.
IDirect3DTexture9* newTexture(std::string name, UINT width, UINT height, UINT levels) {
    UINT chain = fullChainLength(width, height);
    return new Texture(std::move(name), width, height,
                       levels == 0 ? chain : std::min(levels, chain));
}

std::vector<unsigned char> vertexBufferBytes(IDirect3DVertexBuffer9* buffer) {
    auto* found = findAs<VertexBuffer>(buffer);
    return found ? found->contents() : std::vector<unsigned char>{};
}

std::vector<D3DVERTEXELEMENT9> declarationElements(IDirect3DVertexDeclaration9* declaration) {
    auto* found = findAs<VertexDeclaration>(declaration);
    return found ? found->elements() : std::vector<D3DVERTEXELEMENT9>{};
}

// An unresolved texture and a level past the chain both give default contents.
SurfaceContents surfaceContents(IDirect3DTexture9* texture, UINT level) {
    auto* found = findAs<Texture>(texture);
    const Surface* surface = found ? found->level(level) : nullptr;
    return surface ? surface->contents() : SurfaceContents{};
}

} // namespace fake

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path,
                                   IDirect3DTexture9** texture) {
    fake::record(std::string("D3DXCreateTextureFromFileA(") + fake::text(path) + ")");
    HRESULT result = fake::scriptedResult("", "D3DXCreateTextureFromFileA", D3D_OK);
    // The path must be known to be non-null before the lookup in missingFiles below.
    if (device == nullptr || path == nullptr || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // A missing file wins over the scripted result.
    if (fake::graphicsState().missingFiles.count(path) != 0) {
        return D3DXERR_INVALIDDATA;
    }
    // The texture is 4 x 4 with its full chain of three levels, whatever image the path names.
    if (SUCCEEDED(result)) {
        *texture = fake::newTexture(fake::fileStem(path), 4, 4, 0);
    }
    return result;
}

// Usage, format and pool are only logged; the surfaces take their row size from the width or the
// scripted pitch.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture) {
    fake::record("D3DXCreateTexture(" + std::to_string(width) + ", " + std::to_string(height) +
                 ", " + std::to_string(mipLevels) + ", " + fake::hex(usage) + ", " +
                 std::to_string(format) + ", " + std::to_string(pool) + ")");
    HRESULT result = fake::scriptedResult("", "D3DXCreateTexture", D3D_OK);
    if (device == nullptr || texture == nullptr || width == 0 || height == 0) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (SUCCEEDED(result)) {
        std::string stem = "texture" + std::to_string(width) + "x" + std::to_string(height);
        *texture = fake::newTexture(fake::numberedName(stem), width, height, mipLevels);
    }
    return result;
}
