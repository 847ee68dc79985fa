#pragma once
// The two effects: the floor's (normal mapping and parallax) and the ship's.
#include "platform/d3dx9.h"

extern ID3DXEffect* floorEffect;
extern ID3DXEffect* modelEffect;

// Compiles the effect file into effect. A compiler message is raised word for
// word as std::runtime_error; false for a failure without one.
bool loadEffect(ID3DXEffect*& effect, const char* path);
// Both effects, or std::runtime_error naming the one that failed.
void loadEffects();
