/*
 * Builds the X text for a mesh in one string, which every helper appends to, so the order of the
 * calls is the layout of the output. Positions and faces come first, then normals, texture
 * coordinates and materials, nested inside the same Mesh block. Each list is preceded by its
 * element count. Input that cannot be written throws std::invalid_argument and no partial text is
 * returned.
 */
#include "tools/ship_model/x_text_writer.h"

#include <cstdio>
#include <stdexcept>

namespace ship_model {
namespace {

// Six decimals, and never "-0.000000".
std::string number(double value) {
    // These values would print as zero anyway, but a negative one such as -0.0000003 would keep
    // its sign.
    if (value > -5e-7 && value < 5e-7) {
        value = 0.0;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The separator after element i of n: "," between elements, ";" after the last.
const char* separator(std::size_t i, std::size_t n) {
    return i + 1 < n ? "," : ";";
}

// Positions and normals are both written in vertex order, so entry i of each belongs to vertex i
// and one set of face indices serves both.
void writeVectors(std::string& out, const std::vector<Vertex>& vertices, bool normals) {
    out += "  " + std::to_string(vertices.size()) + ";\n";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3 v = normals ? vertices[i].normal : vertices[i].position;
        // Each component closes with its own ";" before the separator, so lines end in ";," and
        // the last in ";;".
        out += "  " + number(v.x) + ";" + number(v.y) + ";" + number(v.z) + ";" +
               separator(i, vertices.size()) + "\n";
    }
}

void writeFaces(std::string& out, const std::vector<Triangle>& triangles) {
    out += "  " + std::to_string(triangles.size()) + ";\n";
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        // The leading 3 is the face's index count: a first triangle of several prints as
        // "3;0,1,2;,".
        out += "  3;" + std::to_string(t.index[0]) + "," + std::to_string(t.index[1]) + "," +
               std::to_string(t.index[2]) + ";" + separator(i, triangles.size()) + "\n";
    }
}

void writeMaterial(std::string& out, const MaterialColors& m) {
    out += "  Material " + m.name + " {\n";
    out += "   " + number(m.diffuse[0]) + ";" + number(m.diffuse[1]) + ";" + number(m.diffuse[2]) +
           ";" + number(m.diffuse[3]) + ";;\n";
    out += "   " + number(m.power) + ";\n";
    out += "   " + number(m.specular[0]) + ";" + number(m.specular[1]) + ";" +
           number(m.specular[2]) + ";;\n";
    out += "   " + number(m.emissive[0]) + ";" + number(m.emissive[1]) + ";" +
           number(m.emissive[2]) + ";;\n";
    if (!m.textureFilename.empty()) {
        out += "   TextureFilename {\n    \"" + m.textureFilename + "\";\n   }\n";
    }
    out += "  }\n";
}

} // namespace

std::string writeXText(const ShipMesh& mesh, const std::vector<MaterialColors>& materials,
                       const std::string& meshName) {
    // The closing ";" of a list is written with its last element, so an empty face list would stay
    // unterminated.
    if (mesh.triangles.empty() || materials.empty()) {
        throw std::invalid_argument("an X mesh needs faces and materials");
    }
    std::string out = "xof 0303txt 0032\n\n";
    out += "Mesh " + meshName + " {\n";
    writeVectors(out, mesh.vertices, false);
    writeFaces(out, mesh.triangles);

    out += "\n MeshNormals {\n";
    writeVectors(out, mesh.vertices, true);
    writeFaces(out, mesh.triangles); // one normal per vertex, same indices
    out += " }\n";

    out += "\n MeshTextureCoords {\n";
    out += "  " + std::to_string(mesh.vertices.size()) + ";\n";
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec2 t = mesh.vertices[i].texCoord;
        out += "  " + number(t.u) + ";" + number(t.v) + ";" + separator(i, mesh.vertices.size()) +
               "\n";
    }
    out += " }\n";

    out += "\n MeshMaterialList {\n";
    out += "  " + std::to_string(materials.size()) + ";\n";
    out += "  " + std::to_string(mesh.triangles.size()) + ";\n";
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const int material = mesh.triangles[i].material;
        // The index is a position in materials, so that list must follow the Material enum's
        // order: Canopy (1) takes materials[1].
        if (material < 0 || static_cast<std::size_t>(material) >= materials.size()) {
            throw std::invalid_argument("a face names a material that is not in the list");
        }
        out += "  " + std::to_string(material) + separator(i, mesh.triangles.size()) + "\n";
    }
    for (const MaterialColors& m : materials) {
        writeMaterial(out, m);
    }
    out += " }\n}\n";
    return out;
}

} // namespace ship_model
