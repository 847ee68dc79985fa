/*
 * Runs container, lexer, scene parser and merge in that order over one buffer and stops at the
 * first step that fails, whose message then stands in result.error.
 */
#include "platform/xfile/x_reader.h"

#include "platform/xfile/x_container.h"
#include "platform/xfile/x_lexer.h"
#include "platform/xfile/x_merge.h"
#include "platform/xfile/x_scene.h"

namespace xfile {

XReadResult readXFile(std::span<const std::uint8_t> bytes) {
    XReadResult result;
    if (bytes.size() > maxFileBytes) {
        result.error = "file too large";
        return result;
    }
    XBody body;
    if (!openXContainer(bytes, body, result.error)) {
        return result;
    }
    XLexer lexer(body.tokens(), body.encoding, body.floatBytes);
    XScene scene;
    if (!parseXScene(lexer, scene, result.error) ||
        !mergeXScene(scene, result.mesh, result.error)) {
        // Whatever a failed merge has already written is dropped.
        result.mesh = XMesh{};
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace xfile
