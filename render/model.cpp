// The ship: loading with its materials and textures, the one-time vertex
// preparation (centre, unit scale, half turn) and the release.
#include "render/model.h"

#include "platform/content_list.h"
#include "platform/math/bounding_sphere.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/device.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

// As a global it is destroyed after main returns. If release() has already run by then, the
// destructor finds empty vectors and a null mesh and does nothing more.
Model model;

namespace {

// The path up to and including its last backslash, else its last slash, else "".
std::string directoryPrefix(const std::string& path) {
    // A backslash wins even when a slash comes later: "a\b/c.x" gives "a\", "a/c.x" gives "a/" and
    // "c.x" gives "".
    std::size_t end = path.find_last_of('\\');
    if (end == std::string::npos) {
        end = path.find_last_of('/');
    }
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// The first vertex and the byte stride between vertices, the buffer locked.
struct LockedVertices {
    // Valid only until the mesh's vertex buffer is unlocked.
    unsigned char* first = nullptr;
    DWORD count = 0;
    UINT stride = 0;
};

// On true the caller must unlock the mesh's vertex buffer; on false nothing is locked and the
// caller just returns.
bool lockVertices(ID3DXMesh* mesh, LockedVertices& locked) {
    locked.count = mesh->GetNumVertices();
    locked.stride = D3DXGetFVFVertexSize(mesh->GetFVF());
    void* data = nullptr;
    if (FAILED(mesh->LockVertexBuffer(0, &data))) {
        return false;
    }
    locked.first = static_cast<unsigned char*>(data);
    return true;
}

// Vertex i's three floats at byteOffset, read and written through memcpy
// because the stride says nothing about alignment.
Vector3 readVector(const LockedVertices& v, DWORD i, UINT byteOffset) {
    Vector3 value;
    std::memcpy(&value, v.first + std::size_t{i} * v.stride + byteOffset, sizeof value);
    return value;
}

void writeVector(const LockedVertices& v, DWORD i, UINT byteOffset, const Vector3& value) {
    std::memcpy(v.first + std::size_t{i} * v.stride + byteOffset, &value, sizeof value);
}

} // namespace

Model::~Model() {
    release();
}

// Call it on an empty or released Model, because it overwrites mesh without releasing an earlier
// one. It keeps materials and textures parallel, one entry of each per material record.
bool Model::load(const char* path) {
    const std::string prefix = directoryPrefix(path);
    ID3DXBuffer* materialBuffer = nullptr;
    DWORD materialCount = 0;
    if (FAILED(D3DXLoadMeshFromXA(path, D3DXMESH_MANAGED, device, nullptr, &materialBuffer, nullptr,
                                  &materialCount, &mesh))) {
        return false;
    }
    const D3DXMATERIAL* records = nullptr;
    if (materialBuffer != nullptr) {
        records = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
        // Never read past the buffer, whatever the count says.
        DWORD held = materialBuffer->GetBufferSize() / sizeof(D3DXMATERIAL);
        materialCount = records ? std::min(materialCount, held) : 0;
    } else {
        materialCount = 0;
    }
    materials.resize(materialCount);
    // A null entry means the material has no texture; release() skips it.
    textures.resize(materialCount, nullptr);
    for (DWORD i = 0; i < materialCount; ++i) {
        materials[i] = records[i].MatD3D;
        const char* file = records[i].pTextureFilename;
        if (file == nullptr || file[0] == '\0') {
            continue;
        }
        // Tries the name as written first, then beside the mesh file: for "content/a.x" and
        // "b.png", that is "b.png" and then "content/b.png". Only when both fail does the load
        // fail.
        if (FAILED(D3DXCreateTextureFromFileA(device, file, &textures[i])) &&
            FAILED(D3DXCreateTextureFromFileA(device, (prefix + file).c_str(), &textures[i]))) {
            // The record buffer is local, so release() does not cover it; release() drops the mesh
            // and the textures made so far.
            materialBuffer->Release();
            release();
            return false;
        }
    }
    // Released only after the loop, since records and its file names point into this buffer.
    if (materialBuffer != nullptr) {
        materialBuffer->Release();
    }
    // GetDeclaration fills a caller's array of up to MAX_FVF_DECL_SIZE elements, so the room must
    // exist beforehand. rotate() later searches this list for the normal.
    declarationElements.assign(MAX_FVF_DECL_SIZE, D3DVERTEXELEMENT9{});
    return SUCCEEDED(mesh->GetDeclaration(declarationElements.data()));
}

bool Model::computeBoundingSphere(Vector3& center, float& radius) {
    LockedVertices vertices;
    if (mesh == nullptr || !lockVertices(mesh, vertices)) {
        return false;
    }
    HRESULT computed =
        D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(vertices.first),
                                  vertices.count, vertices.stride, &center, &radius);
    // Runs even when the computation failed, so the buffer never stays locked; both results are
    // checked afterwards.
    HRESULT unlocked = mesh->UnlockVertexBuffer();
    return SUCCEEDED(computed) && SUCCEEDED(unlocked);
}

// Shifts first and scales second, so offset is in the mesh's original units. With offset -10 and
// scale 0.2, x = 15 becomes 5 and then 1. A null offset means no shift; the mesh must be loaded.
bool Model::normalize(float scale, const Vector3* offset) {
    const Vector3 shift = offset ? *offset : Vector3{};
    LockedVertices vertices;
    if (!lockVertices(mesh, vertices)) {
        return false;
    }
    for (DWORD i = 0; i < vertices.count; ++i) {
        const Vector3 p = readVector(vertices, i, 0);
        const Vector3 moved{p.x + shift.x, p.y + shift.y, p.z + shift.z};
        writeVector(vertices, i, 0, {moved.x * scale, moved.y * scale, moved.z * scale});
    }
    return SUCCEEDED(mesh->UnlockVertexBuffer());
}

// Turns positions and normals about an axis through the origin, so the mesh should be centred
// before. Needs a loaded mesh and the declaration that load() stored.
bool Model::rotate(float degrees, const Vector3& axis) {
    LockedVertices vertices;
    if (!lockVertices(mesh, vertices)) {
        return false;
    }
    const float angle = degrees * (3.14159265f / 180.0f);
    Matrix4 rotation;
    D3DXMatrixRotationAxis(&rotation, &axis, angle);

    // The normal sits wherever the layout puts it; only a whole one inside the vertex is turned.
    const D3DVERTEXELEMENT9* normal = nullptr;
    for (const D3DVERTEXELEMENT9& element : declarationElements) {
        // Stream 0xFF marks the end of the declaration; the entries after it carry no layout.
        if (element.Stream == 0xFF) {
            break;
        }
        if (element.Usage == D3DDECLUSAGE_NORMAL) {
            normal = &element;
            break;
        }
    }
    // A normal at offset 12 ends at byte 24 and fits a stride of 32. One that ran past the stride
    // would spill into the next vertex, or past the buffer at the last one.
    const bool turnNormals =
        normal != nullptr && normal->Offset + sizeof(Vector3) <= vertices.stride;
    for (DWORD i = 0; i < vertices.count; ++i) {
        Vector3 p = readVector(vertices, i, 0);
        D3DXVec3TransformCoord(&p, &p, &rotation);
        writeVector(vertices, i, 0, p);
        if (turnNormals) {
            Vector3 n = readVector(vertices, i, normal->Offset);
            // A pure rotation keeps lengths, so the normals need no renormalising.
            D3DXVec3TransformNormal(&n, &n, &rotation);
            writeVector(vertices, i, normal->Offset, n);
        }
    }
    return SUCCEEDED(mesh->UnlockVertexBuffer());
}

// Can be called repeatedly, since pointers are nulled and lists emptied. declarationElements is
// left as it is; load() assigns it afresh.
void Model::release() {
    for (IDirect3DTexture9*& texture : textures) {
        if (texture != nullptr) {
            texture->Release();
            texture = nullptr;
        }
    }
    textures.clear();
    materials.clear();
    if (mesh != nullptr) {
        mesh->Release();
        mesh = nullptr;
    }
}

void loadModel() {
    if (!model.load(content_list::shipModel)) {
        throw std::runtime_error("Failed to load bigship1.x.");
    }
    Vector3 center;
    float radius = 0.0f;
    // A sphere of no size cannot be scaled to the unit sphere.
    if (!model.computeBoundingSphere(center, radius) || !(radius > 0.0f)) {
        throw std::runtime_error("Failed to normalize bigship1.x.");
    }
    // Moving by the negated centre puts the sphere at the origin, and scaling by 1 / radius then
    // gives it radius 1.
    const Vector3 offset = -center;
    if (!model.normalize(1.0f / radius, &offset)) {
        throw std::runtime_error("Failed to normalize bigship1.x.");
    }
    // Done after centring, so the ship turns in place; a half turn about Y takes (x, y, z) to (-x,
    // y, -z).
    if (!model.rotate(180.0f, {0.0f, 1.0f, 0.0f})) {
        throw std::runtime_error("Failed to rotate bigship1.x 180 degrees about Y axis.");
    }
}
