#pragma once
// The ship as an indexed triangle list with one material per triangle, and
// the builders its parts are made with. Every vertex carries its own normal
// and texture coordinate: smooth parts share vertices between neighbouring
// faces, flat parts give each face vertices of its own.
//
// Winding: each triangle is stored so that (p1 - p0) x (p2 - p0) points out of
// the surface, which is clockwise seen from outside in the model's left-handed
// frame (+X right, +Y up, the nose toward -Z).
#include "tools/ship_model/vector3.h"

#include <cstdint>
#include <vector>

namespace ship_model {

enum Material : int { Hull = 0, Canopy = 1, EngineGlow = 2, Trim = 3, Accent = 4 };
inline constexpr int materialCount = 5;

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 texCoord;
};

struct Triangle {
    std::uint32_t index[3];
    int material;
};

struct ShipMesh {
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
};

// Rings of points: rings[i][j] is point j of ring i. A surface joins ring i to
// ring i + 1; closedAround also joins the last point of each ring to its first.
using Rings = std::vector<std::vector<Vec3>>;

// Which way the normals face, judged from each ring's centre.
enum class Facing { Outward, Inward };

// A smooth surface through the rings; u runs around the rings, v along them.
void addSmoothSurface(ShipMesh& mesh, const Rings& rings, bool closedAround, Facing facing,
                      int material);

// The same surface made of flat facets, one normal per quad.
void addFacetedSurface(ShipMesh& mesh, const Rings& rings, bool closedAround, Facing facing,
                       int material);

// A flat convex polygon facing away from inside (a point inside the solid it
// bounds); texture coordinates are the polygon projected on its two longest axes.
void addFlatPolygon(ShipMesh& mesh, const std::vector<Vec3>& polygon, Vec3 inside, int material);

// Copies triangles [firstTriangle, end) mirrored through the plane x = 0.
void mirrorAcrossX(ShipMesh& mesh, std::size_t firstTriangle);

// Triangles whose winding disagrees with their vertex normals (0 for a sound mesh).
int countInconsistentWinding(const ShipMesh& mesh);

} // namespace ship_model
