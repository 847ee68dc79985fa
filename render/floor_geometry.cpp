// The floor's vertex format and its geometry: two triangles with a tangent
// frame per triangle.
#include "render/floor_geometry.h"

#include "platform/math/vector.h"

#include <cmath>

// Byte offsets follow FloorVertex: 12 for the position, 8 for the texture coordinate, 12 for the
// normal and 16 for the tangent, 48 in all. Change both together.
const D3DVERTEXELEMENT9 floorVertexElements[5] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    D3DDECL_END(),
};

// Shared between generateQuad, which fills it, and createFloor, which copies it to the vertex
// buffer.
FloorVertex floorVertices[6];

namespace {

Vector3 normalized(const Vector3& v) {
    Vector3 unit;
    D3DXVec3Normalize(&unit, &v);
    return unit;
}

Vector2 normalized(const Vector2& v) {
    Vector2 unit;
    D3DXVec2Normalize(&unit, &v);
    return unit;
}

Vector3 cross(const Vector3& a, const Vector3& b) {
    Vector3 product;
    D3DXVec3Cross(&product, &a, &b);
    return product;
}

// Below this the texture mapping has no usable direction.
constexpr float degenerateDeterminant = 1e-6f;

} // namespace

// Solves the two edge equations, edge = tangent * du + bitangent * dv, for the tangent and
// bitangent by inverting the 2 x 2 matrix of texture edges.
Vector4 computeTangent(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                       const Vector2& t1, const Vector2& t2, const Vector3& normal) {
    // Normalising first makes the result independent of the triangle's size
    // and of the texture repeat counts.
    const Vector3 e1 = normalized(p1 - p0);
    const Vector3 e2 = normalized(p2 - p0);
    const Vector2 d1 = normalized(t1 - t0);
    const Vector2 d2 = normalized(t2 - t0);
    // Zero when the texture edges are parallel or one has no length; the division below would then
    // blow up.
    const float det = d1.x * d2.y - d2.x * d1.y;

    Vector3 tangent{1.0f, 0.0f, 0.0f};
    Vector3 bitangent{0.0f, 1.0f, 0.0f};
    if (std::fabs(det) >= degenerateDeterminant) {
        const float r = 1.0f / det;
        const Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
        // With w at 0 the four-component normalise gives the same result as a three-component one.
        const Vector4 t4{t.x, t.y, t.z, 0.0f};
        Vector4 unitTangent;
        D3DXVec4Normalize(&unitTangent, &t4);
        tangent = {unitTangent.x, unitTangent.y, unitTangent.z};
        bitangent = normalized((e2 * d1.x - e1 * d2.x) * r);
    }
    // The sign tells whether cross(normal, tangent) points along the bitangent or against it. For
    // the floor's first triangle the tangent is +x and both vectors are -z, so w is +1.
    const Vector3 k = cross(normal, tangent);
    const float handedness = D3DXVec3Dot(&k, &bitangent) < 0.0f ? -1.0f : 1.0f;
    return {tangent.x, tangent.y, tangent.z, handedness};
}

void generateQuad(const Vector3& normal, const Vector3& up, const Vector3& center, float width,
                  float height, float uRepeat, float vRepeat) {
    // up and normal must be unit length and perpendicular, or the quad's size and shape change.
    // For the floor, up +z and normal +y give side -x, so a is (-4, 0, 4) and b is (4, 0, 4).
    const Vector3 side = cross(up, normal);
    const Vector3 heightVector = up * height;
    const Vector3 widthVector = side * width;
    const Vector3 a = (center + heightVector * 0.5f) + widthVector * 0.5f;
    const Vector3 b = (center + heightVector * 0.5f) - widthVector * 0.5f;
    const Vector3 d = a - heightVector;
    const Vector3 e = b - heightVector;
    const Vector2 ta{0.0f, 0.0f}, tb{uRepeat, 0.0f}, td{0.0f, vRepeat}, te{uRepeat, vRepeat};

    // Both triangles run clockwise seen from the side the normal faces.
    const Vector4 first = computeTangent(a, b, d, ta, tb, td, normal);
    const Vector4 second = computeTangent(d, b, e, td, tb, te, normal);
    // Corners b and d are stored twice, since each triangle carries its own tangent and the draw
    // uses no index buffer.
    floorVertices[0] = {a, ta, normal, first};
    floorVertices[1] = {b, tb, normal, first};
    floorVertices[2] = {d, td, normal, first};
    floorVertices[3] = {d, td, normal, second};
    floorVertices[4] = {b, tb, normal, second};
    floorVertices[5] = {e, te, normal, second};
}
