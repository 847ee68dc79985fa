/*
 * Builds triangle meshes from rings of points and flat polygons. The surface functions check their
 * input, choose a normal direction, append vertices with normals and texture coordinates, and pass
 * index triples to addTriangle, which winds each one to match the normals already stored. Vertices
 * must therefore be in the mesh before their triangles. mirrorAcrossX copies a finished range of
 * triangles to the other side, and countInconsistentWinding checks the result as a whole.
 */
#include "tools/ship_model/ship_mesh.h"

#include <stdexcept>

namespace ship_model {
namespace {

// Divides by the number of points, so the ring must not be empty; checkRings sees to that for the
// surfaces.
Vec3 ringCentre(const std::vector<Vec3>& ring) {
    Vec3 sum;
    for (const Vec3& p : ring) {
        sum = sum + p;
    }
    return sum * (1.0 / static_cast<double>(ring.size()));
}

// +1 when the surface's raw normals cross(along, around) point the asked way,
// judged at the middle ring, -1 otherwise.
double orientationSign(const Rings& rings, Facing facing) {
    // One point at the middle decides for the whole surface, since end rings may have collapsed to
    // a point where no normal can be measured. With two rings i is 1, next stays 1 and previous is
    // 0, so the difference is one-sided.
    const std::size_t i = rings.size() / 2, j = rings[i].size() / 2;
    const std::size_t next = i + 1 < rings.size() ? i + 1 : i, previous = i > 0 ? i - 1 : i;
    const std::size_t ja = (j + 1) % rings[i].size(),
                      jb = (j + rings[i].size() - 1) % rings[i].size();
    const Vec3 raw = cross(rings[next][j] - rings[previous][j], rings[i][ja] - rings[i][jb]);
    const double outward = dot(raw, rings[i][j] - ringCentre(rings[i]));
    const double sign = outward >= 0 ? 1.0 : -1.0;
    return facing == Facing::Outward ? sign : -sign;
}

// The tangent around ring i at point j; a ring collapsed to a point borrows
// the tangent of its nearest proper neighbour.
Vec3 tangentAround(const Rings& rings, std::size_t i, std::size_t j, bool closedAround) {
    const std::size_t count = rings[i].size();
    for (std::size_t step = 0; step < rings.size(); ++step) {
        // i - step wraps to a huge value once step exceeds i, and the range check skips it.
        // Searching outwards from ring i finds the nearest usable one, the later ring first at
        // equal distance.
        for (const std::size_t r : {i + step, i - step}) {
            if (r >= rings.size()) {
                continue;
            }
            // An open strip uses a one-sided difference at its ends, while a closed ring wraps
            // around.
            const std::size_t a = closedAround ? (j + 1) % count : (j + 1 < count ? j + 1 : j);
            const std::size_t b = closedAround ? (j + count - 1) % count : (j > 0 ? j - 1 : j);
            const Vec3 t = rings[r][a] - rings[r][b];
            if (length(t) > 1e-9) {
                return t;
            }
        }
    }
    return {1, 0, 0};
}

// The difference between the rings on either side, or a one-sided one at the first and last ring.
Vec3 tangentAlong(const Rings& rings, std::size_t i, std::size_t j) {
    const std::size_t next = i + 1 < rings.size() ? i + 1 : i, previous = i > 0 ? i - 1 : i;
    return rings[next][j] - rings[previous][j];
}

// Twice the triangle's area, which is enough for comparing with a threshold.
double area2(Vec3 a, Vec3 b, Vec3 c) {
    return length(cross(b - a, c - a));
}

// Appends triangle (a, b, c), wound to agree with its vertices' normals;
// triangles of no area (where a ring collapses to a point) are left out.
void addTriangle(ShipMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, int material) {
    // These references stay valid because only the triangle list grows in this function.
    const Vertex &va = mesh.vertices[a], &vb = mesh.vertices[b], &vc = mesh.vertices[c];
    if (area2(va.position, vb.position, vc.position) < 1e-10) {
        return;
    }
    const Vec3 face = cross(vb.position - va.position, vc.position - va.position);
    const Vec3 normals = va.normal + vb.normal + vc.normal;
    // For example, a face pointing to -z with three normals of +z has a negative product, so b and
    // c are swapped.
    if (dot(face, normals) >= 0) {
        mesh.triangles.push_back({{a, b, c}, material});
    } else {
        mesh.triangles.push_back({{a, c, b}, material});
    }
}

// Returns the new vertex's index, which stays right while the vector grows, unlike a reference to
// it.
std::uint32_t addVertex(ShipMesh& mesh, const Vertex& vertex) {
    mesh.vertices.push_back(vertex);
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

// Runs before the mesh is touched, so a rejected surface adds nothing. The ring count is tested
// first because front() needs a ring to exist.
void checkRings(const Rings& rings) {
    if (rings.size() < 2 || rings.front().size() < 2) {
        throw std::invalid_argument("a surface needs two rings of two points");
    }
    for (const auto& ring : rings) {
        if (ring.size() != rings.front().size()) {
            throw std::invalid_argument("the rings of a surface must have one size");
        }
    }
}

} // namespace

void addSmoothSurface(ShipMesh& mesh, const Rings& rings, bool closedAround, Facing facing,
                      int material) {
    checkRings(rings);
    const double sign = orientationSign(rings, facing);
    const std::size_t count = rings.front().size();
    // A closed ring of 8 points gets 9 columns. The last repeats point 0 with u = 1; sharing the
    // vertex instead would squeeze the whole texture backwards into the last quad.
    const std::size_t columns = closedAround ? count + 1 : count; // the seam gets u = 1
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t i = 0; i < rings.size(); ++i) {
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t j = c % count;
            const Vec3 raw =
                cross(tangentAlong(rings, i, j), tangentAround(rings, i, j, closedAround));
            // When the tangents give no direction, the line from the ring's centre to the point
            // stands in, and straight up if that is zero too, as on a collapsed ring.
            const Vec3 normal =
                normalizeOr(raw * sign, normalizeOr(rings[i][j] - ringCentre(rings[i]), {0, 1, 0}));
            const Vec2 uv = {static_cast<double>(c) / static_cast<double>(columns - 1),
                             static_cast<double>(i) / static_cast<double>(rings.size() - 1)};
            addVertex(mesh, {rings[i][j], normal, uv});
        }
    }
    // Vertices lie ring by ring, columns to a ring, starting at first, so surfaces already in the
    // mesh keep their indices.
    const auto at = [&](std::size_t i, std::size_t c) {
        return first + static_cast<std::uint32_t>(i * columns + c);
    };
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        for (std::size_t c = 0; c + 1 < columns; ++c) {
            // Both halves share the diagonal from (i, c) to (i + 1, c + 1). Where ring i is a
            // single point, the second half has no area and addTriangle drops it.
            addTriangle(mesh, at(i, c), at(i + 1, c), at(i + 1, c + 1), material);
            addTriangle(mesh, at(i, c), at(i + 1, c + 1), at(i, c + 1), material);
        }
    }
}

void addFacetedSurface(ShipMesh& mesh, const Rings& rings, bool closedAround, Facing facing,
                       int material) {
    checkRings(rings);
    const double sign = orientationSign(rings, facing);
    const std::size_t count = rings.front().size();
    // No extra column is needed here: each quad owns its vertices, so the last one can end at
    // point 0 with u = 1.
    const std::size_t quads = closedAround ? count : count - 1;
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        for (std::size_t j = 0; j < quads; ++j) {
            const std::size_t k = (j + 1) % count;
            // Corners in order around the quad: p[0] to p[1] runs along the surface, p[0] to p[3]
            // around it. Summing opposite edges still gives a normal when one edge has collapsed.
            const Vec3 p[4] = {rings[i][j], rings[i + 1][j], rings[i + 1][k], rings[i][k]};
            // The raw normal of the quad, as cross(along, around) like the smooth surface.
            const Vec3 raw = cross((p[1] - p[0]) + (p[2] - p[3]), (p[3] - p[0]) + (p[2] - p[1]));
            const Vec3 normal = normalizeOr(raw * sign, {0, 1, 0});
            const double u0 = static_cast<double>(j) / static_cast<double>(quads);
            const double u1 = static_cast<double>(j + 1) / static_cast<double>(quads);
            const double v0 = static_cast<double>(i) / static_cast<double>(rings.size() - 1);
            const double v1 = static_cast<double>(i + 1) / static_cast<double>(rings.size() - 1);
            // Four vertices of its own let each quad keep one flat normal, so edges between quads
            // stay hard.
            const std::uint32_t a = addVertex(mesh, {p[0], normal, {u0, v0}});
            const std::uint32_t b = addVertex(mesh, {p[1], normal, {u0, v1}});
            const std::uint32_t c = addVertex(mesh, {p[2], normal, {u1, v1}});
            const std::uint32_t d = addVertex(mesh, {p[3], normal, {u1, v0}});
            addTriangle(mesh, a, b, c, material);
            addTriangle(mesh, a, c, d, material);
        }
    }
}

void addFlatPolygon(ShipMesh& mesh, const std::vector<Vec3>& polygon, Vec3 inside, int material) {
    if (polygon.size() < 3) {
        throw std::invalid_argument("a polygon needs three points");
    }
    // Newell's normal, turned away from the inside point.
    Vec3 newell, centre;
    // Summing over all edges does not depend on any single corner, so three points in a line at
    // the start do no harm. The unit square in the xy plane, counterclockwise, gives (0, 0, 2).
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec3 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        newell = newell + Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                               (a.x - b.x) * (a.y + b.y)};
        centre = centre + a;
    }
    centre = centre * (1.0 / static_cast<double>(polygon.size()));
    Vec3 normal = normalizeOr(newell, {0, 1, 0});
    // For that square with inside at (0.5, 0.5, 1), centre - inside is (0, 0, -1), so the normal
    // is flipped to -z. The caller may thus list the corners in either direction.
    if (dot(normal, centre - inside) < 0) {
        normal = -normal;
    }
    // Texture coordinates: the two coordinates across the normal's largest one.
    const double ax = normal.x < 0 ? -normal.x : normal.x, ay = normal.y < 0 ? -normal.y : normal.y,
                 az = normal.z < 0 ? -normal.z : normal.z;
    const auto planar = [&](Vec3 p) -> Vec2 {
        // Dropping the largest axis avoids the projection that would flatten the polygon most. The
        // factor 0.25 makes four units of length span one unit of texture.
        if (ax >= ay && ax >= az) {
            return {p.z * 0.25, p.y * 0.25};
        }
        if (ay >= az) {
            return {p.x * 0.25, p.z * 0.25};
        }
        return {p.x * 0.25, p.y * 0.25};
    };
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const Vec3& p : polygon) {
        addVertex(mesh, {p, normal, planar(p)});
    }
    // A fan from the first corner, n - 2 triangles for n points. It fits convex polygons; on
    // others the triangles could reach outside the outline.
    for (std::uint32_t i = 1; i + 1 < polygon.size(); ++i) {
        addTriangle(mesh, first, first + i, first + i + 1, material);
    }
}

void mirrorAcrossX(ShipMesh& mesh, std::size_t firstTriangle) {
    constexpr std::uint32_t none = 0xFFFFFFFFu;
    // Maps each original vertex to its copy, so vertices shared between triangles stay shared and
    // are copied once.
    std::vector<std::uint32_t> mirroredIndex(mesh.vertices.size(), none);
    // Fixed before the loop, because the loop appends to the same list and would otherwise mirror
    // its own output.
    const std::size_t end = mesh.triangles.size();
    for (std::size_t t = firstTriangle; t < end; ++t) {
        // A copy, since push_back may move the triangles.
        const Triangle source = mesh.triangles[t];
        std::uint32_t mirrored[3];
        for (int k = 0; k < 3; ++k) {
            std::uint32_t& index = mirroredIndex[source.index[k]];
            if (index == none) {
                // Also a copy, as addVertex can reallocate the vertices. Position and normal both
                // flip in x: a normal of (1, 0, 0) becomes (-1, 0, 0), while the texture
                // coordinates stay as they are.
                Vertex v = mesh.vertices[source.index[k]];
                v.position.x = -v.position.x;
                v.normal.x = -v.normal.x;
                index = addVertex(mesh, v);
            }
            mirrored[k] = index;
        }
        // A reflection reverses the winding; swap two corners to restore it.
        mesh.triangles.push_back({{mirrored[0], mirrored[2], mirrored[1]}, source.material});
    }
}

// Zero counts as inconsistent too, so triangles without area, or with normals lying in their own
// plane, are reported along with reversed ones.
int countInconsistentWinding(const ShipMesh& mesh) {
    int count = 0;
    for (const Triangle& t : mesh.triangles) {
        const Vertex &a = mesh.vertices[t.index[0]], &b = mesh.vertices[t.index[1]],
                     &c = mesh.vertices[t.index[2]];
        const Vec3 face = cross(b.position - a.position, c.position - a.position);
        if (dot(face, a.normal + b.normal + c.normal) <= 0) {
            ++count;
        }
    }
    return count;
}

} // namespace ship_model
