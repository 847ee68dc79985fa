#pragma once
// Writes a ShipMesh as a text X file ("xof 0303txt 0032"): one Mesh with
// MeshNormals, MeshTextureCoords and a MeshMaterialList of the given materials.
#include "tools/ship_model/ship_mesh.h"

#include <string>
#include <vector>

namespace ship_model {

struct MaterialColors {
    std::string name;
    double diffuse[4];           // r, g, b, a (the X file's face colour)
    double power;                // specular exponent
    double specular[3];          // r, g, b
    double emissive[3];          // r, g, b
    std::string textureFilename; // empty: the material names no texture
};

std::string writeXText(const ShipMesh& mesh, const std::vector<MaterialColors>& materials,
                       const std::string& meshName);

} // namespace ship_model
