// The fake ID3DXMesh and D3DXLoadMeshFromXA: a scripted mesh per path
// (GraphicsState::meshes), its vertices in real memory, its materials in a
// buffer laid out as D3DXMATERIAL records followed by their file names.
#include "platform/fake/fake_object.h"

#include <algorithm>
#include <cstring>

namespace fake {
namespace {

// Works on its own copy of the script, so changing or resetting GraphicsState::meshes does not
// affect a mesh already loaded. Vertices are held a second time in vertices_, which is the memory
// the program writes to through a lock.
class Mesh final : public Object<ID3DXMesh> {
  public:
    Mesh(std::string name, const MeshScript& script)
        : Object(std::move(name)), script_(script), vertices_(script.vertexData) {}
    ~Mesh() override {
        if (locked_) {
            reportMisuse(name() + " released while locked");
        }
    }

    DWORD GetNumVertices() override {
        record(name() + ".GetNumVertices()");
        return script_.vertexCount;
    }
    DWORD GetNumFaces() override {
        record(name() + ".GetNumFaces()");
        // Takes the vertices as a plain triangle list without shared corners: 36 vertices make 12
        // faces, and a remainder is dropped.
        return script_.vertexCount / 3;
    }
    DWORD GetFVF() override {
        record(name() + ".GetFVF()");
        return script_.fvf;
    }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
        HRESULT result = call("GetDeclaration", "");
        if (declaration == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        if (SUCCEEDED(result)) {
            // One slot of the caller's array is kept for the end marker, so an overlong scripted
            // declaration is cut short rather than written past the array.
            std::size_t count =
                std::min<std::size_t>(script_.declaration.size(), MAX_FVF_DECL_SIZE - 1);
            std::copy_n(script_.declaration.begin(), count, declaration);
            declaration[count] = D3DDECL_END();
        }
        return result;
    }
    // On failure *data is null and no lock is held, so no unlock is owed. A second lock is
    // reported yet still returns the same memory, and a single unlock then ends both.
    HRESULT LockVertexBuffer(DWORD flags, void** data) override {
        HRESULT result = call("LockVertexBuffer", hex(flags));
        if (data == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *data = nullptr;
        if (SUCCEEDED(result)) {
            if (locked_) {
                reportMisuse(name() + " vertex buffer locked twice");
            }
            locked_ = true;
            *data = vertices_.data();
        }
        return result;
    }
    HRESULT UnlockVertexBuffer() override {
        if (!locked_) {
            reportMisuse(name() + " vertex buffer unlocked without a lock");
        }
        locked_ = false;
        return call("UnlockVertexBuffer", "");
    }
    // Subsets are matched to materials by index: with 3 materials, 0 to 2 are in range. A mesh
    // without materials reports every subset.
    HRESULT DrawSubset(DWORD subset) override {
        if (subset >= script_.materials.size()) {
            reportMisuse(name() + " DrawSubset(" + std::to_string(subset) +
                         ") beyond its materials");
        }
        return call("DrawSubset", std::to_string(subset));
    }

    // Shows the vertices with whatever the program wrote through a lock, not the scripted
    // originals.
    const std::vector<float>& vertices() const { return vertices_; }

  private:
    MeshScript script_;
    std::vector<float> vertices_;
    bool locked_ = false;
};

// Lays out all records first and the zero-terminated names behind them. Two materials of which one
// names "a.dds" take 2 * sizeof(D3DXMATERIAL) + 6 bytes.
ID3DXBuffer* newMaterialsBuffer(const std::vector<MeshMaterial>& materials) {
    std::size_t size = materials.size() * sizeof(D3DXMATERIAL);
    for (const MeshMaterial& m : materials) {
        size += m.textureFile ? m.textureFile->size() + 1 : 0;
    }
    unsigned char* bytes = nullptr;
    ID3DXBuffer* buffer = newBuffer("materials", size, &bytes);
    char* names = reinterpret_cast<char*>(bytes + materials.size() * sizeof(D3DXMATERIAL));
    for (std::size_t i = 0; i < materials.size(); ++i) {
        // The record is built locally and copied in, as the buffer is raw bytes. Its file name
        // stays null for a material without a texture.
        D3DXMATERIAL record{materials[i].material, nullptr};
        if (materials[i].textureFile) {
            const std::string& file = *materials[i].textureFile;
            std::memcpy(names, file.c_str(), file.size() + 1);
            // Points into the buffer itself, so the name is valid only as long as the buffer
            // lives; a caller must copy it before releasing.
            record.pTextureFilename = names;
            names += file.size() + 1;
        }
        std::memcpy(bytes + i * sizeof(D3DXMATERIAL), &record, sizeof record);
    }
    return buffer;
}

} // namespace

// Returns a copy, or an empty vector when the pointer is not a registered fake mesh.
std::vector<float> meshVertexData(ID3DXMesh* mesh) {
    auto* found = findAs<Mesh>(mesh);
    return found ? found->vertices() : std::vector<float>{};
}

} // namespace fake

HRESULT D3DXLoadMeshFromXA(const char* path, DWORD options, IDirect3DDevice9* device,
                           ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                           ID3DXBuffer** effectInstances, DWORD* materialCount, ID3DXMesh** mesh) {
    fake::record(
        std::string("D3DXLoadMeshFromXA(") + fake::text(path) + ", " + fake::hex(options) + ", " +
        (adjacency ? "adjacency" : "null") + ", " + (materials ? "materials" : "null") + ", " +
        (effectInstances ? "effects" : "null") + ", " + (materialCount ? "count" : "null") + ")");
    HRESULT result = fake::scriptedResult("", "D3DXLoadMeshFromXA", D3D_OK);
    if (path == nullptr || device == nullptr || mesh == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *mesh = nullptr;
    // Outputs are cleared before anything can fail from here on, so a failed load leaves no stale
    // pointer or count behind.
    if (materials != nullptr) {
        *materials = nullptr;
    }
    if (materialCount != nullptr) {
        *materialCount = 0;
    }
    auto script = fake::graphicsState().meshes.find(path);
    // An unscripted path fails before the scripted result is looked at, so it returns
    // D3DXERR_INVALIDDATA even if another failure was scripted.
    if (script == fake::graphicsState().meshes.end()) {
        return D3DXERR_INVALIDDATA;
    }
    if (FAILED(result)) {
        return result;
    }
    const fake::MeshScript& found = script->second;
    *mesh = new fake::Mesh(fake::fileStem(path), found);
    // The count is given even when returnMaterialsBuffer is false, which lets a test present
    // materials that are announced but have no buffer.
    if (materialCount != nullptr) {
        *materialCount = static_cast<DWORD>(found.materials.size());
    }
    // Without materials the pointer stays null; no empty buffer is made.
    if (materials != nullptr && found.returnMaterialsBuffer && !found.materials.empty()) {
        *materials = fake::newMaterialsBuffer(found.materials);
    }
    return result;
}

// D3DXGetFVFVertexSize comes from platform/xfile, as for the real layer.
