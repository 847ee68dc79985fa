#pragma once
// Inside the graphics fake: factories for the plain resources (vertex buffers,
// vertex declarations, textures with their surfaces).
#include "platform/d3d9.h"

#include <string>

namespace fake {

IDirect3DVertexBuffer9* newVertexBuffer(UINT length);
IDirect3DVertexDeclaration9* newVertexDeclaration(const D3DVERTEXELEMENT9* elements);
// levels 0 makes the full chain down to 1 x 1.
IDirect3DTexture9* newTexture(std::string name, UINT width, UINT height, UINT levels);

} // namespace fake
