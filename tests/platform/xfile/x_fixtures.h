#pragma once
// The X files the reader's tests are built on, small enough to check by hand.
#include "x_fixture_writer.h"

#include <cmath>

namespace xfixture {

// Translation by (10, 0, 0), and a non-uniform scale by (2, 1, 1): applied in
// the wrong order they move (1, 0, 0) to 22 rather than 12, and a normal that
// went through the plain matrix instead of its inverse transpose leans the
// wrong way.
inline void translateX10(DualWriter& w) {
    w.open("FrameTransformMatrix")
        .floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1})
        .close();
}
inline void scaleX2(DualWriter& w) {
    w.open("FrameTransformMatrix").floats({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).close();
}

// A small ship: two nested frames around one mesh of a quad and a triangle,
// normals with their own face list, texture coordinates, two materials (one
// in place with a texture, one referenced by name and stated after the use),
// a declared template, and an object the reader must skip.
//   positions 0 (0,0,0) 1 (1,0,0) 2 (1,1,0) 3 (0,1,0) 4 (2,0,0)
//   faces     quad 0 1 2 3 (material 1), triangle 1 4 2 (material 0)
//   normals   the quad (0,0,-1), the triangle (s,s,0) with s = 1/sqrt(2)
inline DualWriter shipScene(int floatBits = 32) {
    const double s = std::sqrt(0.5);
    DualWriter w(floatBits);
    w.declareTemplate("Unused", "value");
    w.open("Frame", "outer");
    translateX10(w);
    w.open("Frame", "inner");
    scaleX2(w);
    w.open("Mesh", "hull");
    w.ints({5}).floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0});
    w.ints({2}).ints({4, 0, 1, 2, 3, 3, 1, 4, 2});
    w.open("MeshNormals").ints({2}).floats({0, 0, -1, s, s, 0});
    w.ints({2}).ints({4, 0, 0, 0, 0, 3, 1, 1, 1}).close();
    w.open("MeshTextureCoords").ints({5}).floats({0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.25}).close();
    w.open("MeshVertexColors").ints({1}).ints({0}).floats({1, 0, 0, 1}).close();
    w.open("MeshMaterialList").ints({2, 2, 1, 0});
    w.open("Material", "Paint").floats({1, 0, 0, 1, 8, 0.5, 0.5, 0.5, 0.1, 0.2, 0.3});
    w.open("TextureFilename").string("paint\\\\red.png").close();
    w.close();
    w.reference("Hull");
    w.close(); // MeshMaterialList
    w.close(); // Mesh
    w.close(); // inner
    w.close(); // outer
    w.open("Material", "Hull").floats({0, 0, 1, 0.5, 20, 1, 1, 1, 0, 0, 0}).close();
    return w;
}

// One triangle and nothing else: no normals, no texture coordinates, no materials.
inline DualWriter bareTriangle() {
    DualWriter w;
    w.open("Mesh").ints({3}).floats({0, 0, 0, 0, 1, 0, 1, 0, 0});
    w.ints({1}).ints({3, 0, 1, 2}).close();
    return w;
}

} // namespace xfixture
