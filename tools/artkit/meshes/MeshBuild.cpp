/*
 * Generates basic solids as loose triangles, transforms them, and welds them into one indexed
 * mesh. Each generator only has to wind its triangles consistently, because it ends with
 * faceOutwards, which settles the sign for the whole shape. Later transforms swap two corners
 * whenever they reverse handedness, so the outward winding survives. Texture coordinates must be
 * final before MeshAssembler::add, which keeps its lookup tables between calls so that successive
 * parts share vertices.
 */
#include "MeshBuild.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

namespace artkit {

namespace {

constexpr float kPi = glm::pi<float>();

// Corners go round the rim in order. The split runs from a to c and both halves keep the quad's
// winding; map coordinates start at zero.
void addQuad(Tris& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    out.push_back({{a, b, c}, {}});
    out.push_back({{a, c, d}, {}});
}

glm::mat3 eulerZXY(glm::vec3 deg) {
    const glm::vec3 r = glm::radians(deg);
    const float cx = std::cos(r.x), sx = std::sin(r.x), cy = std::cos(r.y), sy = std::sin(r.y);
    const float cz = std::cos(r.z), sz = std::sin(r.z);
    // Columns are the images of the axes; applied to a vector: roll (Z), then pitch (X), then yaw (Y).
    const glm::mat3 rz(cz, sz, 0, -sz, cz, 0, 0, 0, 1);
    // The constructor takes columns. Positive pitch tips +Z down towards -Y, and positive yaw
    // turns +Z towards +X; code that aims a part at a direction depends on these signs.
    const glm::mat3 rx(1, 0, 0, 0, cx, sx, 0, -sx, cx);
    const glm::mat3 ry(cy, 0, -sy, 0, 1, 0, sy, 0, cy);
    return ry * rx * rz;
}

float triArea2(const Tri& t) { return glm::length(glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0])); }

}  // namespace

// Rings are joined corner k to corner k, so all of them use the same segment count and phase. Four
// segments at phase 0 give a diamond; at 45 degrees they give a box with sides at 0.707 of the
// half sizes. At least one section is required.
Tris loft(const std::vector<Section>& sections, int segments, float phaseDeg) {
    Tris out;
    const float phase = glm::radians(phaseDeg);
    auto ring = [&](const Section& s) {
        std::vector<glm::vec3> r(segments);
        for (int k = 0; k < segments; ++k) {
            const float a = phase + 2 * kPi * k / segments;
            r[k] = {s.dx + s.hw * std::cos(a), s.dy + s.hh * std::sin(a), s.z};
        }
        return r;
    };
    // Both half sizes must vanish. A ring flat in one direction only still counts as a ring, with
    // all its corners.
    auto isPoint = [](const Section& s) { return s.hw <= 0 && s.hh <= 0; };
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        const Section &sa = sections[i], &sb = sections[i + 1];
        const auto a = ring(sa), b = ring(sb);
        for (int k = 0; k < segments; ++k) {
            const int n = (k + 1) % segments;
            if (isPoint(sa) && isPoint(sb)) continue;
            // At a tip all ring corners coincide, so half of a quad would have no area; one
            // triangle per side is enough.
            if (isPoint(sa)) out.push_back({{a[0], b[k], b[n]}, {}});
            else if (isPoint(sb)) out.push_back({{a[k], b[0], a[n]}, {}});
            else addQuad(out, a[k], b[k], b[n], a[n]);
        }
    }
    // Caps on ends that are not tips.
    for (size_t end : {size_t(0), sections.size() - 1}) {
        const Section& s = sections[end];
        if (isPoint(s)) continue;
        const auto r = ring(s);
        const glm::vec3 c(s.dx, s.dy, s.z);
        for (int k = 0; k < segments; ++k) {
            const int n = (k + 1) % segments;
            // Wound against the side quads that share the rim.
            if (end == 0) out.push_back({{c, r[k], r[n]}, {}});
            else out.push_back({{c, r[n], r[k]}, {}});
        }
    }
    // With z increasing, the windings above all face inwards and are flipped here; with z
    // decreasing they are already right.
    faceOutwards(out);
    return out;
}

Tris box(glm::vec3 size) {
    const glm::vec3 h = size * 0.5f;
    Tris out;
    // Picks a corner by sign: 0 is the negative side of an axis, 1 the positive.
    auto p = [&](int x, int y, int z) { return glm::vec3(x ? h.x : -h.x, y ? h.y : -h.y, z ? h.z : -h.z); };
    addQuad(out, p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1));  // +x
    addQuad(out, p(0, 0, 1), p(0, 1, 1), p(0, 1, 0), p(0, 0, 0));  // -x
    addQuad(out, p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0));  // +y
    addQuad(out, p(0, 0, 1), p(0, 0, 0), p(1, 0, 0), p(1, 0, 1));  // -y
    addQuad(out, p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1));  // +z
    addQuad(out, p(0, 1, 0), p(1, 1, 0), p(1, 0, 0), p(0, 0, 0));  // -z
    faceOutwards(out);
    return out;
}

// Each outline point gets its own thickness from its distance to the x = 0 plane, so outlines on
// either side taper the same way.
Tris wing(const std::vector<glm::vec2>& planform, float thickRoot, float thickTip) {
    Tris out;
    float xmin = 1e30f, xmax = -1e30f;
    for (auto q : planform) {
        xmin = std::min(xmin, std::fabs(q.x));
        xmax = std::max(xmax, std::fabs(q.x));
    }
    auto half = [&](glm::vec2 q) {
        // An outline with a single |x| would divide by zero, so it takes the root thickness
        // throughout. With |x| from 0.5 to 4.5 and thickness 0.2 to 0.1, a point at 2.5 has t =
        // 0.5 and is 0.15 thick, 0.075 each way.
        const float t = xmax > xmin ? (std::fabs(q.x) - xmin) / (xmax - xmin) : 0.f;
        return 0.5f * (thickRoot + (thickTip - thickRoot) * t);
    };
    const size_t n = planform.size();
    auto top = [&](size_t i) { return glm::vec3(planform[i].x, half(planform[i]), planform[i].y); };
    auto bot = [&](size_t i) { return glm::vec3(planform[i].x, -half(planform[i]), planform[i].y); };
    // Both faces are fans from point 0, which is why the outline must be convex. The bottom fan
    // runs the other way round to face down.
    for (size_t i = 1; i + 1 < n; ++i) {
        out.push_back({{top(0), top(i), top(i + 1)}, {}});
        out.push_back({{bot(0), bot(i + 1), bot(i)}, {}});
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // Runs each top edge opposite to the top fan, as two faces sharing an edge must for
        // faceOutwards to work.
        addQuad(out, top(i), bot(i), bot(j), top(j));
    }
    faceOutwards(out);
    return out;
}

// Needs at least two rings, since the first and last rows are the ones that close the poles.
Tris ellipsoid(glm::vec3 radii, int rings, int segments) {
    Tris out;
    auto point = [&](int ring, int seg) {
        const float lat = -kPi / 2 + kPi * ring / rings;
        const float lon = 2 * kPi * seg / segments;
        // Longitude 0 faces -Z; east (growing u) runs towards +X when seen from outside.
        return glm::vec3(std::sin(lon) * std::cos(lat), std::sin(lat), -std::cos(lon) * std::cos(lat)) * radii;
    };
    // `seg` is not wrapped: the last column ends at u = 1 although its position matches column 0.
    // Wrapping it would squeeze the whole map backwards into that column.
    auto uv = [&](int ring, int seg) { return glm::vec2(float(seg) / segments, float(ring) / rings); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const glm::vec2 mid((s + 0.5f) / segments, 0);
            if (r == 0) {
                // A pole has no single longitude, so each triangle there takes the u of its own
                // middle. The four triangle patterns in this loop share one winding; change them
                // together or not at all.
                out.push_back({{point(0, s), point(1, s + 1), point(1, s)}, {{mid.x, 0}, uv(1, s + 1), uv(1, s)}});
            } else if (r == rings - 1) {
                out.push_back({{point(r, s), point(r, s + 1), point(r + 1, s)}, {uv(r, s), uv(r, s + 1), {mid.x, 1}}});
            } else {
                out.push_back({{point(r, s), point(r + 1, s + 1), point(r + 1, s)}, {uv(r, s), uv(r + 1, s + 1), uv(r + 1, s)}});
                out.push_back({{point(r, s), point(r, s + 1), point(r + 1, s + 1)}, {uv(r, s), uv(r, s + 1), uv(r + 1, s + 1)}});
            }
        }
    faceOutwards(out);
    return out;
}

Tris torus(float major, float minor, int segments, int sides) {
    Tris out;
    // i and j run up to `segments` and `sides` inclusive, so the closing strip gets u or v = 1
    // rather than 0.
    auto point = [&](int i, int j) {
        const float a = 2 * kPi * i / segments, b = 2 * kPi * j / sides;
        const float r = major + minor * std::cos(b);
        return glm::vec3(r * std::cos(a), r * std::sin(a), minor * std::sin(b));
    };
    auto uv = [&](int i, int j) { return glm::vec2(float(i) / segments, float(j) / sides); };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            out.push_back({{point(i, j), point(i + 1, j), point(i + 1, j + 1)}, {uv(i, j), uv(i + 1, j), uv(i + 1, j + 1)}});
            out.push_back({{point(i, j), point(i + 1, j + 1), point(i, j + 1)}, {uv(i, j), uv(i + 1, j + 1), uv(i, j + 1)}});
        }
    faceOutwards(out);
    return out;
}

Tris icosphere(int subdivisions) {
    // The golden ratio; the twelve corners below are those of a regular icosahedron before
    // normalising.
    const float t = (1 + std::sqrt(5.f)) / 2;
    std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    Tris out;
    for (auto& f : faces) out.push_back({{glm::normalize(v[f[0]]), glm::normalize(v[f[1]]), glm::normalize(v[f[2]])}, {}});
    // Each round turns one triangle into four: 20 faces become 80, 320, then 1280 after three
    // rounds.
    for (int s = 0; s < subdivisions; ++s) {
        Tris next;
        for (const Tri& tr : out) {
            const glm::vec3 a = tr.p[0], b = tr.p[1], c = tr.p[2];
            // For unit vectors the normalised sum is the middle of the arc. The neighbour across
            // an edge adds the same two corners, so both get the same point and no crack opens.
            const glm::vec3 ab = glm::normalize(a + b), bc = glm::normalize(b + c), ca = glm::normalize(c + a);
            next.push_back({{a, ab, ca}, {}});
            next.push_back({{ab, b, bc}, {}});
            next.push_back({{ca, bc, c}, {}});
            next.push_back({{ab, bc, ca}, {}});
        }
        out.swap(next);
    }
    faceOutwards(out);
    return out;
}

void place(Tris& tris, const Placement& pl) {
    const glm::mat3 r = eulerZXY(pl.rotDeg);
    // An odd number of negative factors mirrors the part. Scale (-1, 1, 1) needs the swap; (-1,
    // -1, 1) is only a half turn and does not.
    const bool flips = pl.scale.x * pl.scale.y * pl.scale.z < 0;
    for (Tri& t : tris) {
        // Scaling acts along the part's own axes, before the turn; the offset is in the target
        // frame and is neither scaled nor turned.
        for (auto& p : t.p) p = r * (p * pl.scale) + pl.at;
        if (flips) {
            std::swap(t.p[1], t.p[2]);
            std::swap(t.uv[1], t.uv[2]);
        }
    }
}

// Works in place, so a caller that wants both halves mirrors a copy. The swap undoes the reversed
// winding, and each map coordinate moves with its corner.
void mirrorX(Tris& tris) {
    for (Tri& t : tris) {
        for (auto& p : t.p) p.x = -p.x;
        std::swap(t.p[1], t.p[2]);
        std::swap(t.uv[1], t.uv[2]);
    }
}

Tris repeatAround(const Tris& tris, int count, char axis, float startDeg) {
    Tris out;
    for (int i = 0; i < count; ++i) {
        Tris copy = tris;
        // The full turn itself is left out, as it would repeat the first copy: count 4 from 0
        // gives 0, 90, 180 and 270 degrees. Each copy starts from the original, so rounding does
        // not build up.
        const float a = startDeg + 360.f * i / count;
        const glm::vec3 turn = axis == 'x' ? glm::vec3(a, 0, 0) : axis == 'y' ? glm::vec3(0, a, 0) : glm::vec3(0, 0, a);
        place(copy, Placement{glm::vec3(1), turn, glm::vec3(0)});
        out.insert(out.end(), copy.begin(), copy.end());
    }
    return out;
}

void faceOutwards(Tris& tris) {
    double volume = 0;
    // Each term is six times the signed volume of the tetrahedron from the origin to the triangle.
    // For a closed shape the sum does not depend on where the origin lies, and only its sign is
    // used. All triangles flip or none do, so one wound against the rest stays wrong.
    for (const Tri& t : tris) volume += glm::dot(t.p[0], glm::cross(t.p[1], t.p[2]));
    if (volume >= 0) return;
    for (Tri& t : tris) {
        std::swap(t.p[1], t.p[2]);
        std::swap(t.uv[1], t.uv[2]);
    }
}

void planarUv(Tris& tris, float perMetre) {
    for (Tri& t : tris) {
        // The largest normal component names the axis to drop, with ties going to x, then y. Any
        // earlier map coordinates are overwritten. At 0.25 per metre, a 2 m edge along a map axis
        // spans 0.5 of the map.
        const glm::vec3 n = glm::abs(glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]));
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 p = t.p[k] * perMetre;
            if (n.x >= n.y && n.x >= n.z) t.uv[k] = {p.z, p.y};
            else if (n.y >= n.z) t.uv[k] = {p.x, p.z};
            else t.uv[k] = {p.x, p.y};
        }
    }
}

void MeshAssembler::add(const Tris& tris, float creaseDeg) {
    // Welding grid of 0.0001 units: 1.23456 becomes 12346. Corners are one vertex exactly when
    // their keys match.
    auto quant = [](glm::vec3 v) {
        return Key{std::llround(v.x * 1e4), std::llround(v.y * 1e4), std::llround(v.z * 1e4)};
    };
    // Faces of this part that touch each welded corner position.
    std::map<Key, std::vector<size_t>> around;
    std::vector<glm::vec3> faceNormal(tris.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        const Tri& t = tris[i];
        faceNormal[i] = glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);  // length is twice the area
        for (const auto& p : t.p) around[quant(p)].push_back(i);
    }
    const float cosCrease = std::cos(glm::radians(creaseDeg));
    // Returns the index of an existing entry or appends a new one; map and list must grow
    // together, since the list's size is the next index.
    auto intern = [](std::map<Key, int>& index, std::vector<glm::vec3>& list, Key k, glm::vec3 v) {
        auto [it, added] = index.try_emplace(k, static_cast<int>(list.size()));
        if (added) list.push_back(v);
        return it->second;
    };
    for (size_t i = 0; i < tris.size(); ++i) {
        const Tri& t = tris[i];
        if (triArea2(t) < 1e-9f) continue;  // a sliver has no side to face
        const glm::vec3 own = glm::normalize(faceNormal[i]);
        std::array<ObjMesh::Corner, 3> tri;
        for (int k = 0; k < 3; ++k) {
            const Key pk = quant(t.p[k]);
            glm::vec3 n(0);
            // Sums the normals of faces at this position that lie within the crease angle of this
            // face, so one position can carry several normals. The unnormalised vectors weight
            // large faces more. At 30 degrees a box keeps hard edges, its faces being 90 apart.
            // The small margin keeps coplanar faces together at crease 0. A zero-area neighbour
            // normalises to NaN, fails the comparison and adds nothing.
            for (size_t j : around[pk])
                if (glm::dot(glm::normalize(faceNormal[j]), own) >= cosCrease - 1e-6f) n += faceNormal[j];
            n = glm::length(n) > 0 ? glm::normalize(n) : own;
            // Rebuilt from the key, so the stored value does not depend on which corner arrived
            // first. The bounds use these snapped positions, and only of triangles that are kept.
            const glm::vec3 p = glm::vec3(pk[0], pk[1], pk[2]) * 1e-4f;
            min_ = glm::min(min_, p);
            max_ = glm::max(max_, p);
            tri[k].v = intern(positionIndex_, mesh_.positions, pk, p);
            const Key nk = quant(n);
            tri[k].vn = intern(normalIndex_, mesh_.normals, nk, glm::vec3(nk[0], nk[1], nk[2]) * 1e-4f);
            // The third slot stays zero so that map coordinates can use the same key type.
            const Key uk{std::llround(t.uv[k].x * 1e4), std::llround(t.uv[k].y * 1e4), 0};
            auto [it, added] = uvIndex_.try_emplace(uk, static_cast<int>(mesh_.uvs.size()));
            if (added) mesh_.uvs.push_back(glm::vec2(uk[0], uk[1]) * 1e-4f);
            tri[k].vt = it->second;
        }
        mesh_.triangles.push_back(tri);
    }
}

}  // namespace artkit
