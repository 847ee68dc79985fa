// vantorel_floor_textures OUTPUT_DIR: writes the floor's colour, height and
// normal maps as DDS files with full mip chains.
#include "tools/dds_writer/dds_writer.h"
#include "tools/dds_writer/mip_chain.h"
#include "tools/floor_textures/floor_maps.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// 512 texels per floor unit.
constexpr int tileSize = 512 * floor_textures::floorUnitsPerTile;

// The whole file is encoded in memory before the path is opened, so an exception from encodeDds
// leaves an existing file untouched.
bool writeTexture(const std::string& directory, const char* name, const dds::TexelImage& top) {
    const std::string path = directory + "/" + name;
    if (!dds::writeFile(path, dds::encodeDds(dds::buildMipChain(top)))) {
        std::fprintf(stderr, "vantorel_floor_textures: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        // Status 2 means wrong usage; a missing folder or a failed write gives 1.
        std::fprintf(stderr, "usage: vantorel_floor_textures OUTPUT_DIR\n");
        return 2;
    }
    const std::string directory = argv[1];
    // Tested before the maps are built, so a mistyped folder fails at once and not after computing
    // 1024 x 1024 texels.
    if (!std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "%s: %s is not a folder\n", "vantorel_floor_textures",
                     directory.c_str());
        return 1;
    }
    const floor_textures::FloorMaps maps = floor_textures::buildFloorMaps(tileSize);
    // The && chain stops at the first failure; files written before it stay in the folder.
    const bool written = writeTexture(directory, "floor_color_map.dds", maps.color) &&
                         writeTexture(directory, "floor_height_map.dds", maps.height) &&
                         writeTexture(directory, "floor_normal_map.dds", maps.normal);
    return written ? 0 : 1;
}
