#pragma once
// The 8 x 8 floor: its vertex buffer and declaration, and its draw with the
// normal mapping or parallax technique.
#include "platform/d3d9.h"

extern IDirect3DVertexDeclaration9* floorVertexDeclaration;
extern IDirect3DVertexBuffer9* floorVertexBuffer;

// Generates the quad and fills the managed buffer; std::runtime_error on a failed step.
void createFloor();
void drawFloor();
