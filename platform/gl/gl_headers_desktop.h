#pragma once
// The OpenGL names on the desktop: OpenGL 3.3 core and its extensions,
// loaded through libepoxy.
#include <epoxy/gl.h>
