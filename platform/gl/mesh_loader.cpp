// D3DXLoadMeshFromXA on the OpenGL device: reads the file, hands it to our X
// reader (platform/xfile) and puts the merged mesh in a GlMesh.
#include "platform/file/regular_file.h"
#include "platform/gl/mesh.h"
#include "platform/sdl/content_files.h"
#include "platform/xfile/x_reader.h"

#include <cstring>

namespace {

// D3DXMATERIAL records followed by the zero-terminated texture names they
// point to, all in one buffer.
ID3DXBuffer* materialsBuffer(const std::vector<xfile::XMaterial>& materials) {
    const std::size_t recordBytes = materials.size() * sizeof(D3DXMATERIAL);
    std::size_t size = recordBytes;
    for (const xfile::XMaterial& m : materials) {
        size += m.textureFilename ? m.textureFilename->size() + 1 : 0;
    }
    std::vector<std::uint8_t> bytes(size);
    std::size_t nameAt = recordBytes;
    std::vector<std::size_t> nameOffsets;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const D3DXMATERIAL record{materials[i].colors, nullptr};
        std::memcpy(bytes.data() + i * sizeof(D3DXMATERIAL), &record, sizeof record);
        nameOffsets.push_back(materials[i].textureFilename ? nameAt : 0);
        if (materials[i].textureFilename) {
            const std::string& name = *materials[i].textureFilename;
            std::memcpy(bytes.data() + nameAt, name.c_str(), name.size() + 1);
            nameAt += name.size() + 1;
        }
    }
    ID3DXBuffer* buffer = createDataBuffer(bytes.data(), bytes.size());
    // The names are pointed to where they lie in the buffer itself.
    auto* base = static_cast<std::uint8_t*>(buffer->GetBufferPointer());
    for (std::size_t i = 0; i < materials.size(); ++i) {
        char* name = nameOffsets[i] ? reinterpret_cast<char*>(base + nameOffsets[i]) : nullptr;
        std::memcpy(base + i * sizeof(D3DXMATERIAL) + offsetof(D3DXMATERIAL, pTextureFilename),
                    &name, sizeof name);
    }
    return buffer;
}

} // namespace

// Options are taken as D3DXMESH_MANAGED whatever they say: the mesh always
// keeps its own copy and 32-bit indices. Adjacency and effect instances are
// not produced; asking for them fails rather than hand out something empty.
HRESULT D3DXLoadMeshFromXA(const char* path, DWORD, IDirect3DDevice9* device,
                           ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                           ID3DXBuffer** effectInstances, DWORD* materialCount, ID3DXMesh** mesh) {
    if (materials != nullptr) {
        *materials = nullptr;
    }
    if (mesh == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *mesh = nullptr;
    GlDevice* gl = glDeviceOf(device);
    if (path == nullptr || gl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (adjacency != nullptr || effectInstances != nullptr) {
        return E_NOTIMPL;
    }
    const std::string file = content_files::resolve(path);
    std::vector<std::uint8_t> bytes;
    if (!readRegularFile(file.c_str(), xfile::maxFileBytes, OverLimit::Refuse, bytes)) {
        content_files::reportUnreadable(path, file);
        return E_FAIL;
    }
    xfile::XReadResult read = xfile::readXFile(bytes);
    if (!read.ok) {
        content_files::reportUnreadable(path, file);
        return D3DXERR_INVALIDDATA;
    }
    const std::vector<xfile::XMaterial> fileMaterials = read.mesh.materials;
    auto* created = new GlMesh(*gl, std::move(read.mesh));
    if (!created->valid()) {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (materials != nullptr && !fileMaterials.empty()) {
        *materials = materialsBuffer(fileMaterials);
    }
    if (materialCount != nullptr) {
        *materialCount = static_cast<DWORD>(fileMaterials.size());
    }
    *mesh = created;
    return D3D_OK;
}
