#pragma once
// The one mesh an X file holds once every mesh of every frame has been merged
// into model space: the plain record that readXFile produces and that the
// mesh objects of the graphics layer upload as they are.
//
// Vertices are interleaved floats in the order position, normal, texture
// coordinate; normal and texture coordinate are present only when some mesh of
// the file carries them. Triangles are clockwise (the file's own winding) and
// grouped by material: subset i holds the faces of material i, and its
// vertices are a range of their own (a vertex shared by faces of two materials
// is split in two). A file without materials has one subset holding every face.
#include "platform/d3d9.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xfile {

// One material in file order. The colours come from the file's Material
// record: Diffuse from its face colour, Power, Specular and Emissive from its
// fields (alpha 1); the file has no ambient colour, so Ambient stays zero.
struct XMaterial {
    D3DMATERIAL9 colors;
    // The texture file name byte for byte as the file stores it; absent when
    // the material names none.
    std::optional<std::string> textureFilename;
};

// The faces and vertices of one material (D3DX's attribute range).
struct XSubset {
    std::uint32_t faceStart = 0; // first triangle; its indices start at 3 * faceStart
    std::uint32_t faceCount = 0;
    std::uint32_t vertexStart = 0;
    std::uint32_t vertexCount = 0;
};

struct XMesh {
    bool hasNormals = false;
    bool hasTextureCoordinates = false;
    // The vertex layout, one element per attribute at its own offset, without
    // the end marker; and the same layout as flexible vertex format bits.
    std::vector<D3DVERTEXELEMENT9> layout;
    DWORD fvf = 0;
    std::uint32_t vertexStride = 0; // bytes
    std::uint32_t vertexCount = 0;
    std::vector<std::uint8_t> vertices; // vertexCount * vertexStride bytes
    std::vector<std::uint32_t> indices; // three per triangle
    std::vector<XSubset> subsets;       // subset i uses materials[i]
    std::vector<XMaterial> materials;

    std::uint32_t faceCount() const { return static_cast<std::uint32_t>(indices.size() / 3); }
};

} // namespace xfile
