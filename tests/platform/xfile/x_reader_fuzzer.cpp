// libFuzzer target: any bytes through the whole X read. A crash, an
// out-of-bounds access, a leak, a hang or an oversized allocation is a finding.
#include "platform/xfile/x_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const xfile::XReadResult result = xfile::readXFile(std::span<const std::uint8_t>(data, size));
    if (result.ok) {
        // A mesh that reads must hold together: every index names a vertex,
        // and the subsets cover the triangles in order.
        const xfile::XMesh& mesh = result.mesh;
        if (mesh.vertices.size() != std::size_t{mesh.vertexCount} * mesh.vertexStride) {
            std::abort();
        }
        for (std::uint32_t index : mesh.indices) {
            if (index >= mesh.vertexCount) {
                std::abort();
            }
        }
        std::uint32_t nextFace = 0;
        for (const xfile::XSubset& subset : mesh.subsets) {
            if (subset.faceStart != nextFace) {
                std::abort();
            }
            nextFace += subset.faceCount;
        }
        if (nextFace != mesh.faceCount()) {
            std::abort();
        }
    }
    return 0;
}
