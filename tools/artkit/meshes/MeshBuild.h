#pragma once
// Building blocks of the kit's models: a few closed shapes, placed, mirrored and repeated,
// then given normals (smooth within a crease angle) and texture coordinates.
//
// Frame: Y up, +Z forward (the nose), +X right; sizes in metres. Every shape is closed and
// its triangles face outwards: cross(b - a, c - a) points out of the solid.
#include "core/ObjIO.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <map>
#include <vector>

namespace artkit {

struct Tri {
    glm::vec3 p[3];
    glm::vec2 uv[3];
};
using Tris = std::vector<Tri>;

// One cross-section of a loft: a ring at `z` with half-width `hw`, half-height `hh`, centred
// at (`dx`, `dy`). A ring with both half-sizes 0 is a point (a tip).
struct Section {
    float z = 0, hw = 0, hh = 0, dx = 0, dy = 0;
};

// A tube through the sections (in order of z), each a regular polygon of `segments` corners
// squashed to the section's size and turned by `phaseDeg`; open ends are capped.
Tris loft(const std::vector<Section>& sections, int segments, float phaseDeg);
Tris box(glm::vec3 size);
// A flat slab: the outline `planform` (x, z points, convex) extruded in y, `thickRoot` thick at
// the smallest |x| and `thickTip` at the largest, centred on y = 0.
Tris wing(const std::vector<glm::vec2>& planform, float thickRoot, float thickTip);
// Latitude/longitude ellipsoid with map coordinates: u goes once round (east), v from the
// south pole (0) to the north pole (1).
Tris ellipsoid(glm::vec3 radii, int rings, int segments);
// Ring round the Z axis (fly through it along Z); u along the ring, v round the tube.
Tris torus(float major, float minor, int segments, int sides);
// Unit icosphere, `subdivisions` times refined.
Tris icosphere(int subdivisions);

// Placement of a part: scaled, turned (Euler degrees: Z, then X, then Y), then moved.
struct Placement {
    glm::vec3 scale{1}, rotDeg{0}, at{0};
};
void place(Tris& tris, const Placement& pl);
void mirrorX(Tris& tris);
// Copies turned about the Z (or Y, or X) axis through the origin, `count` evenly spaced.
Tris repeatAround(const Tris& tris, int count, char axis, float startDeg);
// Turns the whole shape inside out if its volume came out negative.
void faceOutwards(Tris& tris);
// Planar map coordinates from the dominant axis of each face, `perMetre` repeats a metre.
void planarUv(Tris& tris, float perMetre);

class MeshAssembler {
public:
    // Adds one part; corners whose faces meet within `creaseDeg` share a smooth normal.
    void add(const Tris& tris, float creaseDeg);
    const ObjMesh& mesh() const { return mesh_; }
    glm::vec3 boundsMin() const { return min_; }
    glm::vec3 boundsMax() const { return max_; }

private:
    using Key = std::array<long long, 3>;
    ObjMesh mesh_;
    std::map<Key, int> positionIndex_, normalIndex_, uvIndex_;
    glm::vec3 min_{1e30f}, max_{-1e30f};
};

}  // namespace artkit
