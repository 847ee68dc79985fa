#pragma once
// The three floor textures and the 2 x 2 white texture that stands in for the
// colour map while it is switched off.
#include "platform/d3d9.h"

extern IDirect3DTexture9* colorMap;
extern IDirect3DTexture9* heightMap;
extern IDirect3DTexture9* normalMap;
extern IDirect3DTexture9* nullTexture;

// The floor textures from their files, then the white texture; std::runtime_error
// naming the first that failed.
void loadTextures();
// The white texture alone; false, with nullTexture empty, when any step fails.
bool createNullTexture();
