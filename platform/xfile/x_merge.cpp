/*
 * Joins all meshes of a scene into one vertex buffer and one index list, divided into one subset
 * per material. mergeXScene first resolves the materials and decides which vertex parts exist,
 * because the grouping needs the material numbers and the writer needs the layout. groupTriangles
 * then sorts the triangles by material, and VertexWriter turns each corner into a vertex index,
 * transforming positions and normals by their mesh's world matrix. A part that only some meshes
 * have is filled with zeros for the others.
 */
#include "platform/xfile/x_merge.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace xfile {
namespace {

// Each size is a count of 4-byte floats (3, 3 and 2) and must match what VertexWriter::append
// writes.
constexpr std::uint32_t positionBytes = 12;
constexpr std::uint32_t normalBytes = 12;
constexpr std::uint32_t textureCoordinateBytes = 8;

struct Triangle {
    // The mesh index is needed because corner offsets mean something only within their own mesh.
    std::uint32_t mesh = 0;
    std::uint32_t corners[3] = {}; // offsets into the mesh's faceIndices
};

// The rows of a 3 x 3 matrix that takes normals along with positions: the
// inverse transpose of the upper 3 x 3, up to a positive factor (normals are
// normalised afterwards).
struct NormalMatrix {
    float m[3][3];
};

// The cofactor matrix equals the determinant times the inverse transpose, so no division is needed
// and a singular matrix does not fail. Scaling x by 2 gives the diagonal (1, 2, 2), which is twice
// the inverse transpose (0.5, 1, 1).
NormalMatrix normalMatrixOf(const Matrix4& world) {
    const float a[3][3] = {{world.m11, world.m12, world.m13},
                           {world.m21, world.m22, world.m23},
                           {world.m31, world.m32, world.m33}};
    NormalMatrix n{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Taking the other rows and columns cyclically gives each cofactor its sign without a
            // separate (-1)^(r+c).
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            n.m[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]; // cofactor
        }
    }
    const float determinant = a[0][0] * n.m[0][0] + a[0][1] * n.m[0][1] + a[0][2] * n.m[0][2];
    // A mirroring matrix has a negative determinant, which would turn the normals round. Scaling x
    // by -1 gives (1, -1, -1), negated here to the correct (-1, 1, 1).
    if (determinant < 0.0f) {
        for (auto& row : n.m) {
            for (float& value : row) {
                value = -value;
            }
        }
    }
    return n;
}

// Points are row vectors, so the translation is in the fourth row (m41 to m43).
Vector3 transformPosition(const Vector3& p, const Matrix4& m) {
    const float x = p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + m.m41;
    const float y = p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + m.m42;
    const float z = p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43;
    const float w = p.x * m.m14 + p.y * m.m24 + p.z * m.m34 + m.m44;
    // An affine matrix gives w = 1 and skips the division; w = 0 has no finite point, so the
    // undivided values are returned.
    if (w != 0.0f && w != 1.0f) {
        return {x / w, y / w, z / w};
    }
    return {x, y, z};
}

Vector3 transformNormal(const Vector3& v, const NormalMatrix& n) {
    Vector3 out{v.x * n.m[0][0] + v.y * n.m[1][0] + v.z * n.m[2][0],
                v.x * n.m[0][1] + v.y * n.m[1][1] + v.z * n.m[2][1],
                v.x * n.m[0][2] + v.y * n.m[1][2] + v.z * n.m[2][2]};
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    // A zero normal, or one whose length overflows or is NaN, is returned unscaled instead of
    // being divided by that length.
    if (length > 0.0f && std::isfinite(length)) {
        out = {out.x / length, out.y / length, out.z / length};
    }
    return out;
}

// Appends each mesh's materials in mesh order and records where they begin, so a mesh's local
// material i becomes firstMaterial[mesh] + i. A material referenced twice is copied twice. On
// failure the vectors stay partly filled.
bool resolveMaterials(const XScene& scene, std::vector<XMaterial>& materials,
                      std::vector<std::uint32_t>& firstMaterial, std::string& error) {
    // Must be known before the main loop, since a mesh without materials may come before one that
    // has them.
    bool anyMaterials = false;
    for (const XRawMesh& mesh : scene.meshes) {
        anyMaterials = anyMaterials || !mesh.materials.empty();
    }
    for (const XRawMesh& mesh : scene.meshes) {
        firstMaterial.push_back(static_cast<std::uint32_t>(materials.size()));
        // Gives the mesh an entry of its own; otherwise its firstMaterial would point at the next
        // mesh's material, or past the end. With no materials at all the list stays empty and
        // everything falls in group 0.
        if (mesh.materials.empty() && anyMaterials) {
            materials.push_back(defaultXMaterial());
        }
        for (const XMaterialSlot& slot : mesh.materials) {
            if (slot.referenceName.empty()) {
                materials.push_back(slot.material);
                continue;
            }
            const XNamedMaterial* found = nullptr;
            // When several materials share a name, the first one is used.
            for (const XNamedMaterial& named : scene.namedMaterials) {
                if (named.name == slot.referenceName) {
                    found = &named;
                    break;
                }
            }
            if (found == nullptr) {
                error = "material reference \"" + slot.referenceName + "\" names no material";
                return false;
            }
            materials.push_back(found->material);
        }
    }
    return true;
}

// Fans every face into triangles, grouped by material (stable within a group).
std::vector<Triangle> groupTriangles(const XScene& scene,
                                     const std::vector<std::uint32_t>& firstMaterial,
                                     std::size_t groupCount,
                                     std::vector<std::uint32_t>& groupStarts) {
    // Each faceMaterials entry is an index into the mesh's own materials and has to be below their
    // number for the group to be valid.
    auto materialOf = [&](const XRawMesh& mesh, std::uint32_t meshIndex, std::uint32_t face) {
        return mesh.faceMaterials.empty() ? firstMaterial[meshIndex]
                                          : firstMaterial[meshIndex] + mesh.faceMaterials[face];
    };
    auto forEachTriangle = [&](auto&& visit) {
        for (std::uint32_t m = 0; m < scene.meshes.size(); ++m) {
            const XRawMesh& mesh = scene.meshes[m];
            for (std::uint32_t face = 0; face < mesh.faceCount(); ++face) {
                const std::uint32_t first = mesh.faceStarts[face];
                const std::uint32_t end = mesh.faceStarts[face + 1];
                // A face with corners 0 to 3 gives (0, 1, 2) and (0, 2, 3). A face with fewer than
                // three corners gives no triangle.
                for (std::uint32_t corner = first + 1; corner + 1 < end; ++corner) {
                    visit(materialOf(mesh, m, face), Triangle{m, {first, corner, corner + 1}});
                }
            }
        }
    };
    // A counting sort: counts go one slot to the right, then a running sum turns them into starts.
    // Group sizes 2, 0, 3 give 0, 2, 2, 5, where the last entry is the total.
    groupStarts.assign(groupCount + 1, 0);
    forEachTriangle([&](std::uint32_t group, const Triangle&) { ++groupStarts[group + 1]; });
    for (std::size_t g = 0; g < groupCount; ++g) {
        groupStarts[g + 1] += groupStarts[g];
    }
    std::vector<Triangle> triangles(groupStarts[groupCount]);
    // One write cursor per group, kept apart from groupStarts because the caller still needs the
    // starts. The second pass visits faces in the same order as the first, which keeps the sort
    // stable.
    std::vector<std::uint32_t> next(groupStarts.begin(), groupStarts.end() - 1);
    forEachTriangle([&](std::uint32_t group, const Triangle& triangle) {
        triangles[next[group]++] = triangle;
    });
    return triangles;
}

// Offsets follow the parts present: with all three they are 0, 12 and 24 with stride 32; without
// normals, texture coordinates move to 12 and the stride is 20. The order must agree with the FVF
// and with VertexWriter::append.
void setLayout(XMesh& out) {
    std::uint16_t offset = 0;
    out.layout.clear();
    out.layout.push_back(
        {0, offset, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0});
    offset += positionBytes;
    out.fvf = D3DFVF_XYZ;
    if (out.hasNormals) {
        out.layout.push_back(
            {0, offset, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0});
        offset += normalBytes;
        out.fvf |= D3DFVF_NORMAL;
    }
    if (out.hasTextureCoordinates) {
        out.layout.push_back(
            {0, offset, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0});
        offset += textureCoordinateBytes;
        out.fvf |= D3DFVF_TEX1;
    }
    out.vertexStride = offset;
}

// One output vertex: a mesh's position used with one normal.
struct CornerKey {
    // Texture coordinates are looked up by position, so they need no field of their own here.
    std::uint32_t mesh, position, normal;
    bool operator==(const CornerKey&) const = default;
};

struct CornerKeyHash {
    std::size_t operator()(const CornerKey& k) const {
        std::uint64_t h = k.mesh;
        h = h * 0x9E3779B97F4A7C15ull ^ k.position;
        h = h * 0x9E3779B97F4A7C15ull ^ k.normal;
        // Folds high bits into the low ones, which matter most when a table picks its bucket.
        // Equality is still decided by all three fields.
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

class VertexWriter {
  public:
    // out must already have its hasNormals and hasTextureCoordinates flags set, since they decide
    // what append writes.
    VertexWriter(const XScene& scene, XMesh& out) : scene_(scene), out_(out) {
        for (const XRawMesh& mesh : scene.meshes) {
            normalMatrices_.push_back(normalMatrixOf(mesh.world));
        }
    }

    // Vertices are shared only within one material's group.
    void startGroup() { vertexOf_.clear(); }

    std::uint32_t vertexFor(std::uint32_t meshIndex, std::uint32_t corner) {
        const XRawMesh& mesh = scene_.meshes[meshIndex];
        const std::uint32_t position = mesh.faceIndices[corner];
        // Without normals every corner uses 0, so corners at the same position share a vertex.
        const std::uint32_t normal = mesh.hasNormals ? mesh.normalIndices[corner] : 0;
        // vertexCount is the index the new vertex is about to get; append raises it only after the
        // map has stored it.
        const auto [slot, added] =
            vertexOf_.try_emplace(CornerKey{meshIndex, position, normal}, out_.vertexCount);
        if (added) {
            append(mesh, meshIndex, position, normal);
        }
        return slot->second;
    }

  private:
    void append(const XRawMesh& mesh, std::uint32_t meshIndex, std::uint32_t position,
                std::uint32_t normal) {
        // Room for the largest vertex: 3 position, 3 normal and 2 texture coordinate floats.
        float values[8];
        std::size_t count = 0;
        const Vector3 p = transformPosition(mesh.positions[position], mesh.world);
        values[count++] = p.x;
        values[count++] = p.y;
        values[count++] = p.z;
        if (out_.hasNormals) {
            const Vector3 n =
                mesh.hasNormals ? transformNormal(mesh.normals[normal], normalMatrices_[meshIndex])
                                : Vector3{};
            values[count++] = n.x;
            values[count++] = n.y;
            values[count++] = n.z;
        }
        if (out_.hasTextureCoordinates) {
            const Vector2 uv =
                mesh.hasTextureCoordinates ? mesh.textureCoordinates[position] : Vector2{};
            values[count++] = uv.x;
            values[count++] = uv.y;
        }
        // Vertices are packed without gaps, so this equals vertexCount times vertexStride.
        const std::size_t at = out_.vertices.size();
        out_.vertices.resize(at + count * sizeof(float));
        std::memcpy(out_.vertices.data() + at, values, count * sizeof(float));
        ++out_.vertexCount;
    }

    const XScene& scene_;
    XMesh& out_;
    std::vector<NormalMatrix> normalMatrices_;
    std::unordered_map<CornerKey, std::uint32_t, CornerKeyHash> vertexOf_;
};

} // namespace

XMaterial defaultXMaterial() {
    XMaterial material;
    material.colors.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    material.colors.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    material.colors.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    return material;
}

bool mergeXScene(const XScene& scene, XMesh& out, std::string& error) {
    out = XMesh{};
    if (scene.meshes.empty()) {
        error = "the file holds no mesh";
        return false;
    }
    std::vector<std::uint32_t> firstMaterial;
    if (!resolveMaterials(scene, out.materials, firstMaterial, error)) {
        return false;
    }
    for (const XRawMesh& mesh : scene.meshes) {
        out.hasNormals = out.hasNormals || mesh.hasNormals;
        out.hasTextureCoordinates = out.hasTextureCoordinates || mesh.hasTextureCoordinates;
    }
    setLayout(out);

    // At least one group, so a scene without materials still gets a subset for its triangles.
    const std::size_t groupCount = std::max<std::size_t>(out.materials.size(), 1);
    std::vector<std::uint32_t> groupStarts;
    const std::vector<Triangle> triangles =
        groupTriangles(scene, firstMaterial, groupCount, groupStarts);
    if (triangles.empty()) {
        error = "the file's meshes hold no faces";
        return false;
    }
    // Index positions are three times triangle numbers and have to fit in 32 bits. Vertices then
    // fit too, as each corner adds at most one.
    if (triangles.size() > std::numeric_limits<std::uint32_t>::max() / 3) {
        error = "too many faces";
        return false;
    }

    VertexWriter writer(scene, out);
    out.indices.reserve(triangles.size() * 3);
    for (std::size_t group = 0; group < groupCount; ++group) {
        // Clearing the map makes a corner used by two materials into two vertices, which keeps
        // each subset's vertices in one contiguous range.
        writer.startGroup();
        XSubset subset;
        subset.faceStart = groupStarts[group];
        subset.faceCount = groupStarts[group + 1] - groupStarts[group];
        subset.vertexStart = out.vertexCount;
        for (std::uint32_t t = groupStarts[group]; t < groupStarts[group + 1]; ++t) {
            for (const std::uint32_t corner : triangles[t].corners) {
                // Indices count from the start of the whole vertex buffer, not from the subset's
                // vertexStart.
                out.indices.push_back(writer.vertexFor(triangles[t].mesh, corner));
            }
        }
        subset.vertexCount = out.vertexCount - subset.vertexStart;
        // A material without triangles still gets a subset, with faceCount 0, so subset i keeps
        // matching material i.
        out.subsets.push_back(subset);
    }
    return true;
}

} // namespace xfile
