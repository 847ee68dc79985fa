// The sample counts in the browser. The page has one canvas, which SDL's one
// window is, and a canvas keeps the first context made on it for good: the
// question goes to a WebGL 2 context on a canvas of its own instead, which is
// let go at once.
#include "platform/gl/gl_target.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace {

constexpr int longestList = 16;

} // namespace

// The JavaScript below is not C++: clang-format leaves it alone.
// clang-format off
// NOLINTBEGIN: JavaScript glue. Fills color and depth (longestList ints each,
// zero after the last count); 0 when the browser has no WebGL 2.
EM_JS(int, askWebGlSampleCounts, (int* color, int* depth, int length), {
    const gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) {
        return 0;
    }
    const fill = function(format, out) {
        const counts = gl.getInternalformatParameter(gl.RENDERBUFFER, format, gl.SAMPLES) || [];
        for (let i = 0; i < length; ++i) {
            HEAP32[(out >> 2) + i] = i < counts.length ? counts[i] : 0;
        }
    };
    fill(gl.RGBA8, color);
    fill(gl.DEPTH24_STENCIL8, depth);
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) {
        lose.loseContext();
    }
    return 1;
});
// NOLINTEND
// clang-format on

bool probeSampleCounts(std::vector<int>& color, std::vector<int>& depth) {
    color.assign(longestList, 0);
    depth.assign(longestList, 0);
    if (askWebGlSampleCounts(color.data(), depth.data(), longestList) == 0) {
        return false;
    }
    for (std::vector<int>* counts : {&color, &depth}) {
        counts->erase(std::find(counts->begin(), counts->end(), 0), counts->end());
        std::erase_if(*counts, [](int c) { return c <= 1; });
    }
    return true;
}
