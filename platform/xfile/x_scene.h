#pragma once
// The meshes of an X file as the file states them, each with the product of
// the frame transforms around it, before they are merged into one XMesh.
#include "platform/math/math_types.h"
#include "platform/xfile/x_lexer.h"
#include "platform/xfile/x_mesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xfile {

// Deepest nesting of frames the reader follows.
inline constexpr int maxFrameDepth = 64;

// A material of a mesh's material list: stated in place, or a reference by
// name to a material stated elsewhere in the file.
struct XMaterialSlot {
    std::string referenceName; // empty when the material is stated in place
    XMaterial material;
};

struct XRawMesh {
    Matrix4 world; // this mesh's frame transform, innermost frame first
    std::vector<Vector3> positions;
    // Face f uses faceIndices[faceStarts[f]] to faceIndices[faceStarts[f + 1] - 1].
    std::vector<std::uint32_t> faceStarts{0};
    std::vector<std::uint32_t> faceIndices;
    bool hasNormals = false;
    std::vector<Vector3> normals;
    std::vector<std::uint32_t> normalIndices; // parallel to faceIndices
    bool hasTextureCoordinates = false;
    std::vector<Vector2> textureCoordinates; // one per position
    std::vector<XMaterialSlot> materials;
    std::vector<std::uint32_t> faceMaterials; // one per face when materials is not empty

    std::uint32_t faceCount() const { return static_cast<std::uint32_t>(faceStarts.size() - 1); }
};

struct XNamedMaterial {
    std::string name;
    XMaterial material;
};

struct XScene {
    std::vector<XRawMesh> meshes;               // in file order
    std::vector<XNamedMaterial> namedMaterials; // every named Material, in file order
    std::vector<std::string> templates;         // the templates the file declares
};

bool parseXScene(XLexer& lexer, XScene& scene, std::string& error);

} // namespace xfile
