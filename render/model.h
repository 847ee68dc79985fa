#pragma once
// The ship: loaded from an X file, centred, scaled to the unit sphere, turned,
// and drawn material by material.
#include "platform/d3dx9.h"

#include <vector>

class Model {
  public:
    ~Model();
    bool load(const char* path);
    bool computeBoundingSphere(Vector3& center, float& radius);
    bool normalize(float scale, const Vector3* offset);
    bool rotate(float degrees, const Vector3& axis);
    void release();

    ID3DXMesh* mesh = nullptr;
    std::vector<D3DVERTEXELEMENT9> declarationElements;
    std::vector<IDirect3DTexture9*> textures;
    std::vector<D3DMATERIAL9> materials;
};

extern Model model;

// Loads, centres, scales and turns the ship; std::runtime_error on a failed step.
void loadModel();
