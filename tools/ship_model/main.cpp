// vantorel_ship_model OUTPUT_DIR: writes bigship1.x and the hull texture it
// names, bigship1_hull.dds, into OUTPUT_DIR.
#include "tools/dds_writer/dds_writer.h"
#include "tools/dds_writer/mip_chain.h"
#include "tools/ship_model/hull_texture.h"
#include "tools/ship_model/ship_parts.h"
#include "tools/ship_model/x_text_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Used both for the material's reference and for the output path, so the model names the file that
// is actually written.
const char* const hullTextureName = "bigship1_hull.dds";

// In the order of ship_model::Material.
std::vector<ship_model::MaterialColors> shipMaterials() {
    return {
        {"Hull", {0.74, 0.76, 0.80, 1.0}, 24.0, {0.55, 0.56, 0.60}, {0, 0, 0}, hullTextureName},
        {"Canopy", {0.10, 0.24, 0.42, 1.0}, 96.0, {1.0, 1.0, 1.0}, {0.01, 0.03, 0.06}, ""},
        {"EngineGlow", {1.0, 0.62, 0.22, 1.0}, 8.0, {1.0, 0.85, 0.6}, {1.0, 0.45, 0.08}, ""},
        {"Trim", {0.22, 0.23, 0.26, 1.0}, 48.0, {0.8, 0.8, 0.85}, {0, 0, 0}, ""},
        {"Accent", {0.72, 0.12, 0.09, 1.0}, 16.0, {0.45, 0.35, 0.35}, {0, 0, 0}, ""},
    };
}

// Copies the characters one for one into bytes, without a terminating zero, because dds::writeFile
// is given a byte vector.
bool writeText(const std::string& path, const std::string& text) {
    return dds::writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Reads errno, so call it straight after the write, before another library call can change it. It
// hands the result back so that calls can be chained.
bool report(bool written, const std::string& path) {
    if (!written) {
        std::fprintf(stderr, "vantorel_ship_model: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
    }
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantorel_ship_model OUTPUT_DIR\n");
        return 2;
    }
    const std::string directory = argv[1];
    // The folder must already exist; it is not created here.
    if (!std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "%s: %s is not a folder\n", "vantorel_ship_model", directory.c_str());
        return 1;
    }
    const ship_model::ShipMesh ship = ship_model::buildShip();
    // Checked before any output, so a mesh with bad winding leaves existing files untouched. The
    // exit code is 1 here and for failed writes, 2 for wrong usage.
    const int inconsistent = ship_model::countInconsistentWinding(ship);
    if (inconsistent != 0) {
        std::fprintf(stderr, "vantorel_ship_model: %d triangles wound against their normals\n",
                     inconsistent);
        return 1;
    }
    const std::string modelPath = directory + "/bigship1.x";
    const std::string texturePath = directory + "/" + hullTextureName;
    // && stops at the first failure: if the model cannot be written, the texture is neither built
    // nor written, and only one error is printed.
    const bool written =
        report(writeText(modelPath, ship_model::writeXText(ship, shipMaterials(), "bigship1")),
               modelPath) &&
        report(dds::writeFile(texturePath,
                              dds::encodeDds(dds::buildMipChain(ship_model::buildHullTexture()))),
               texturePath);
    std::printf("bigship1: %zu vertices, %zu triangles\n", ship.vertices.size(),
                ship.triangles.size());
    return written ? 0 : 1;
}
