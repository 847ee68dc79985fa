#pragma once
// The OpenGL names in the browser: OpenGL ES 3.0 (WebGL 2) and its
// extensions, from emscripten's headers.
#include <GLES3/gl3.h>
// gl3.h first: the extension header builds on its types.
#include <GLES2/gl2ext.h>
