#pragma once
// The floor's vertex format and its geometry: two triangles with a tangent
// frame per triangle.
#include "platform/d3d9.h"
#include "platform/math/math_types.h"

struct FloorVertex {
    Vector3 position;
    Vector2 texCoord;
    Vector3 normal;
    Vector4 tangent; // w: handedness, +1 or -1
};
static_assert(sizeof(FloorVertex) == 48);

extern const D3DVERTEXELEMENT9 floorVertexElements[5];
extern FloorVertex floorVertices[6];

// Fills floorVertices with a width x height quad facing normal around center,
// the texture repeated uRepeat x vRepeat times.
void generateQuad(const Vector3& normal, const Vector3& up, const Vector3& center, float width,
                  float height, float uRepeat, float vRepeat);
// The unit tangent of a triangle and, in w, the handedness of its texture
// mapping; x axis and +1 where the mapping has no usable direction.
Vector4 computeTangent(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                       const Vector2& t1, const Vector2& t2, const Vector3& normal);
