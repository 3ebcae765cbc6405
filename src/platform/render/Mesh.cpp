/*
 * Supplies triangle meshes from two sources, generated primitives and OBJ text, and hands them out
 * by name through meshAsset. Primitives are assembled from flat quads and revolved profiles, then
 * one pass fixes their winding, so the shape code need not care about it; round ones also get
 * coarser copies with a known surface error. OBJ text is parsed line by line into indexed
 * vertices, mirrored in X, with each face checked against what is defined so far. Finished meshes
 * stay alive in caches keyed by name, and scene fields store just that name.
 */
#include "platform/render/Mesh.h"

#include "platform/core/FieldTraits.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/DataFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

namespace kz {

namespace {

constexpr float kPi = 3.14159265358979f;

// Orients every triangle so its corners run clockwise seen from the side its vertex normals
// point to (cross(b - a, c - a) along the normals) and drops triangles without area.
void orientTriangles(Mesh& m) {
    std::vector<std::uint32_t> out;
    out.reserve(m.indices.size());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        Vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
        Vec3 cr = glm::cross(pb - pa, pc - pa);
        // The squared cross product is four times the squared area. This removes the collapsed
        // triangles where a lathe ring shrinks to a point, as at a sphere's poles, or where two
        // rings coincide.
        if (glm::dot(cr, cr) < 1e-14f) continue;
        Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // The plane needs this: its u × v is X × Z, which points down, while its normal points up,
        // so b and c trade places.
        if (glm::dot(cr, n) < 0) std::swap(b, c);
        out.insert(out.end(), {a, b, c});
    }
    m.indices = std::move(out);
}

// One ring of a lathe. Two points at the same place with different normals make a hard edge.
struct ProfilePoint {
    float radius, y, nr, ny;
};

// Revolves a profile (radius, height, normal in the radius-height plane) about the Y axis.
void lathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    // Indices start after the vertices already present, so a shape can be appended to a mesh. The
    // profile needs at least two points, because v divides by rings - 1.
    const std::uint32_t base = static_cast<std::uint32_t>(m.positions.size());
    const int rings = static_cast<int>(profile.size());
    for (int j = 0; j < rings; ++j) {
        const ProfilePoint& p = profile[j];
        Vec2 nn = glm::normalize(Vec2(p.nr, p.ny));
        // Runs to segments inclusive: the last vertex repeats the first position but has u = 1
        // instead of 0, so the texture does not run backwards across the seam.
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / segments;
            float c = std::cos(a), s = std::sin(a);
            m.positions.push_back({p.radius * c, p.y, p.radius * s});
            m.normals.push_back({nn.x * c, nn.y, nn.x * s});
            m.uvs.push_back({static_cast<float>(i) / segments, static_cast<float>(j) / (rings - 1)});
        }
    }
    const std::uint32_t row = segments + 1;
    for (int j = 0; j + 1 < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            std::uint32_t a = base + j * row + i, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
}

// u and v are full edge vectors around the centre, cut into div × div cells. The plane's div of 10
// gives 11 × 11 = 121 vertices and 200 triangles. The normal is given separately and need not
// match u × v, as orientTriangles settles the winding.
void quadFace(Mesh& m, Vec3 center, Vec3 u, Vec3 v, Vec3 n, int div = 1) {
    const std::uint32_t base = static_cast<std::uint32_t>(m.positions.size());
    for (int j = 0; j <= div; ++j)
        for (int i = 0; i <= div; ++i) {
            float fu = static_cast<float>(i) / div, fv = static_cast<float>(j) / div;
            m.positions.push_back(center + u * (fu - 0.5f) + v * (fv - 0.5f));
            m.normals.push_back(n);
            m.uvs.push_back({fu, fv});
        }
    const std::uint32_t row = div + 1;
    for (int j = 0; j < div; ++j)
        for (int i = 0; i < div; ++i) {
            std::uint32_t a = base + j * row + i, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
        }
}

// A primitive at full detail (coarse = 1) or with its round parts cut into coarse times fewer
// segments; deviation is how far its surface strays from the true shape at most.
std::shared_ptr<Mesh> build(std::string_view name, int coarse, float& deviation) {
    auto m = std::make_shared<Mesh>();
    m->name = std::string(name);
    // Callers pass 1, 2 or 4, which gives 32, 16 or 8 segments and also divides the 24, 12 and 16
    // used below without remainder.
    const int seg = 32 / coarse;
    // The gap between a circle and the middle of a chord across it. Radius 0.5 with 32 segments
    // gives about 0.0024, with 8 segments about 0.038.
    auto stray = [](float radius, int segments) { return radius * (1 - std::cos(kPi / static_cast<float>(segments))); };
    deviation = 0;
    if (name == "cube") {
        const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int a = 0; a < 3; ++a)
            for (float sgn : {1.f, -1.f}) {
                Vec3 n = axes[a] * sgn, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
                quadFace(*m, n * 0.5f, u, v, n);
            }
    } else if (name == "sphere") {
        std::vector<ProfilePoint> p;
        const int rings = 24 / coarse;
        // The profile is only a half circle, so its 24 rings match a full circle of 48 segments.
        // The coarser cut around the axis is taken into account at the end.
        deviation = stray(0.5f, 2 * rings);  // rings over half a turn
        for (int j = 0; j <= rings; ++j) {
            float t = kPi * (1 - static_cast<float>(j) / rings);  // from the bottom up
            p.push_back({0.5f * std::sin(t), 0.5f * std::cos(t), std::sin(t), std::cos(t)});
        }
        lathe(*m, p, seg);
    } else if (name == "cylinder") {
        deviation = stray(0.5f, seg);
        // The rim positions appear twice, once with the cap's normal and once with the side's, to
        // keep the edge sharp. The strips between such twin rings have no area and are dropped by
        // orientTriangles.
        lathe(*m, {{0, -1, 0, -1}, {0.5f, -1, 0, -1}, {0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}, {0.5f, 1, 0, 1}, {0, 1, 0, 1}},
              seg);
    } else if (name == "cone") {
        // Height 1 from y = -0.5 to the apex at +0.5, base radius 0.5.
        deviation = stray(0.5f, seg);
        // The side normal (1, 0.5) is perpendicular to the slope, which moves -0.5 in radius for 1
        // in height: -0.5 + 0.5 = 0.
        lathe(*m, {{0, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}, {0.5f, -0.5f, 1, 0.5f}, {0, 0.5f, 1, 0.5f}}, seg);
    } else if (name == "capsule") {
        // Height 2, radius 0.5: two half spheres joined by a cylinder.
        std::vector<ProfilePoint> p;
        const int half = 12 / coarse;
        deviation = stray(0.5f, 4 * half);  // half segments over a quarter turn
        for (int j = 0; j <= half; ++j) {
            float t = kPi * (1 - 0.5f * static_cast<float>(j) / half);
            p.push_back({0.5f * std::sin(t), -0.5f + 0.5f * std::cos(t), std::sin(t), std::cos(t)});
        }
        // The lower half ended on the equator at y = -0.5 and this one starts on it at y = 0.5, so
        // the strip joining the two rings is the cylinder.
        for (int j = 0; j <= half; ++j) {
            float t = kPi * 0.5f * (1 - static_cast<float>(j) / half);
            p.push_back({0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t), std::sin(t), std::cos(t)});
        }
        lathe(*m, p, seg);
    } else if (name == "plane") {
        // 10 × 10 units in XZ, facing up.
        quadFace(*m, {0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0}, 10);
    } else if (name == "quad") {
        // 1 × 1 in XY, facing -Z (towards a camera that looks along +Z).
        quadFace(*m, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    } else if (name == "torus") {
        // In the XZ plane: ring radius 0.4, tube radius 0.1.
        std::vector<ProfilePoint> p;
        const int tube = 16 / coarse;
        deviation = std::max(stray(0.5f, seg), stray(0.1f, tube));
        for (int j = 0; j <= tube; ++j) {
            float a = 2 * kPi * static_cast<float>(j) / tube;
            p.push_back({0.4f + 0.1f * std::cos(a), 0.1f * std::sin(a), std::cos(a), std::sin(a)});
        }
        lathe(*m, p, seg);
    } else {
        return nullptr;
    }
    // Adds the error around the Y axis, which the sphere and capsule branches left out. The flat
    // shapes do not use seg, so the next line sets them back to 0.
    deviation = std::max(deviation, stray(0.5f, seg));
    if (name == "cube" || name == "plane" || name == "quad") deviation = 0;
    orientTriangles(*m);
    m->recalculateBounds();
    return m;
}

std::map<std::string, MeshRef, std::less<>>& assetCache() {
    static std::map<std::string, MeshRef, std::less<>> c;
    return c;
}

// Counting '\r' as space lets files with CRLF line ends parse. '\n' is absent because parseObj has
// already cut the text there.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The tokens are views into line, so they are valid only as long as the text behind it.
void splitTokens(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        size_t s = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        if (i > s) out.push_back(line.substr(s, i - s));
    }
}

// The whole token must be used up, so "1.5x" fails, and so do "inf" and "nan". from_chars ignores
// the locale and does not accept a leading '+'.
bool parseFloat(std::string_view t, float& out) {
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
}

bool parseInt(std::string_view t, long long& out) {
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

}  // namespace

void Mesh::recalculateBounds() {
    if (positions.empty()) {
        min_ = max_ = Vec3(0);
        return;
    }
    min_ = max_ = positions[0];
    for (const Vec3& p : positions) {
        min_ = glm::min(min_, p);
        max_ = glm::max(max_, p);
    }
}

// Sums the unnormalised face normals at each vertex, so larger triangles weigh more. Vertices are
// smoothed only where triangles share an index. Indices must be in range, which validate can check
// beforehand.
void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    // An unused vertex, or one whose face normals cancel out, has no direction to normalise and
    // gets up instead.
    for (Vec3& n : normals) n = glm::dot(n, n) > 1e-20f ? glm::normalize(n) : Vec3(0, 1, 0);
    markChanged();
}

// Empty uvs are allowed, while normals are required. Reports the first problem found.
bool Mesh::validate(std::string& error) const {
    if (indices.size() % 3 != 0) return error = "index count is not a multiple of 3", false;
    if (normals.size() != positions.size()) return error = "normals and positions differ in count", false;
    if (!uvs.empty() && uvs.size() != positions.size()) return error = "uvs and positions differ in count", false;
    for (std::uint32_t i : indices)
        if (i >= positions.size()) return error = "index " + std::to_string(i) + " is past the last vertex", false;
    return true;
}

// Builds each shape once, on first request, and returns the same object afterwards. An unknown
// name gives null and is not remembered.
std::shared_ptr<const Mesh> Mesh::primitive(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> built;
    if (auto it = built.find(name); it != built.end()) return it->second;
    float deviation = 0;
    auto m = build(name, 1, deviation);
    if (!m) return nullptr;
    m->deviation = deviation;
    // A deviation of 0 marks a flat shape, where fewer segments would gain nothing. Others get two
    // coarser versions in order of growing error; for a cylinder these have 16 and 8 segments.
    if (deviation > 0)
        for (int coarse : {2, 4}) {
            float d = 0;
            auto lod = build(name, coarse, d);
            lod->deviation = d;
            m->lods.push_back({lod, d});
        }
    built.emplace(std::string(name), m);
    return m;
}

const std::vector<std::string>& Mesh::primitiveNames() {
    static const std::vector<std::string> names = {"cube", "sphere", "cylinder", "cone",
                                                   "capsule", "plane", "quad", "torus"};
    return names;
}

// The label serves as the mesh name and as the prefix of messages, as in "hull.obj:12: ...". A
// face may refer only to data above it, and the first bad line ends the parse with null.
std::shared_ptr<Mesh> parseObj(std::string_view text, std::string_view label, std::string& error) {
    std::vector<Vec3> v, vn;
    std::vector<Vec2> vt;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::string(label);
    // Maps a position/uv/normal triple to its output vertex, so equal corners share one vertex.
    // Indices are 1-based and 0 means the part was not given.
    std::map<std::tuple<long long, long long, long long>, std::uint32_t> corners;
    bool allNormals = true, anyUv = false;
    std::vector<std::string_view> tok;
    std::vector<std::uint32_t> face;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = std::string(label) + ":" + std::to_string(lineNo) + ": " + what;
        return nullptr;
    };
    size_t pos = 0;
    // The <= lets a last line without a newline through; pos then becomes size + 1, which ends the
    // loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        splitTokens(line, tok);
        if (tok.empty()) continue;
        const std::string_view k = tok[0];
        if (k == "v" || k == "vn") {
            if (tok.size() < 4) return fail(std::string(k) + " needs 3 numbers");
            Vec3 p;
            for (int i = 0; i < 3; ++i)
                if (!parseFloat(tok[1 + i], p[i]))
                    return fail("\"" + std::string(tok[1 + i]) + "\" is not a number");
            (k == "v" ? v : vn).push_back(p);
        } else if (k == "vt") {
            if (tok.size() < 2) return fail("vt needs at least 1 number");
            Vec2 t(0);
            for (size_t i = 0; i < 2 && i + 1 < tok.size(); ++i)
                if (!parseFloat(tok[1 + i], t[static_cast<int>(i)]))
                    return fail("\"" + std::string(tok[1 + i]) + "\" is not a number");
            vt.push_back(t);
        } else if (k == "f") {
            if (tok.size() < 4) return fail("a face needs at least 3 corners");
            face.clear();
            for (size_t i = 1; i < tok.size(); ++i) {
                std::string_view c = tok[i];
                long long idx[3] = {0, 0, 0};
                for (int part = 0; part < 3; ++part) {
                    size_t slash = c.find('/');
                    std::string_view num = c.substr(0, slash);
                    if (!num.empty()) {
                        if (!parseInt(num, idx[part])) return fail("bad face corner \"" + std::string(tok[i]) + "\"");
                        const long long count = part == 0 ? v.size() : part == 1 ? vt.size() : vn.size();
                        // Negative indices count back from the latest entry: with 8 vertices so
                        // far, -1 becomes -1 + 9 = 8.
                        if (idx[part] < 0) idx[part] += count + 1;
                        if (idx[part] < 1 || idx[part] > count)
                            return fail("face corner \"" + std::string(tok[i]) + "\" points past the " +
                                        (part == 0 ? "vertices" : part == 1 ? "texture coordinates" : "normals") +
                                        " defined so far");
                    } else if (part == 0) {
                        return fail("bad face corner \"" + std::string(tok[i]) + "\"");
                    }
                    if (slash == std::string_view::npos) break;
                    c = c.substr(slash + 1);
                    // A slash after the third part means a fourth one, as in "1/2/3/4".
                    if (part == 2) return fail("bad face corner \"" + std::string(tok[i]) + "\"");
                }
                auto key = std::make_tuple(idx[0], idx[1], idx[2]);
                auto [it, added] = corners.try_emplace(key, static_cast<std::uint32_t>(mesh->positions.size()));
                if (added) {
                    Vec3 p = v[idx[0] - 1];
                    // Negating X mirrors the model and would turn its faces inside out, so the
                    // normals are negated alike and the fan below is reversed: a quad 0 1 2 3
                    // becomes (0, 2, 1) and (0, 3, 2).
                    mesh->positions.push_back({-p.x, p.y, p.z});
                    if (idx[2]) {
                        Vec3 n = vn[idx[2] - 1];
                        mesh->normals.push_back(glm::dot(n, n) > 0 ? glm::normalize(Vec3(-n.x, n.y, n.z)) : Vec3(0, 1, 0));
                    } else {
                        // One corner without a normal makes the whole mesh recompute its normals
                        // at the end. The zero pushed here just keeps the arrays the same length
                        // until then.
                        allNormals = false;
                        mesh->normals.push_back(Vec3(0));
                    }
                    mesh->uvs.push_back(idx[1] ? vt[idx[1] - 1] : Vec2(0));
                    anyUv = anyUv || idx[1] != 0;
                }
                face.push_back(it->second);
            }
            // Fan, reversed for the mirrored X.
            for (size_t i = 1; i + 1 < face.size(); ++i)
                mesh->indices.insert(mesh->indices.end(), {face[0], face[i + 1], face[i]});
        } else if (k == "o" || k == "g" || k == "s" || k == "usemtl" || k == "mtllib" || k == "l" || k == "p") {
            // Groups, smoothing, materials, lines and points carry nothing this loader draws.
        } else {
            return fail("unknown statement \"" + std::string(k) + "\"");
        }
        // Tested after each line, so one long face can pass the limit before it is noticed.
        if (mesh->positions.size() > 4'000'000) return fail("more than 4 million vertices");
    }
    if (mesh->indices.empty()) {
        lineNo = std::max(lineNo - 1, 0);
        error = std::string(label) + ": no faces";
        return nullptr;
    }
    // Without any texture coordinates the array holds nothing but filler zeros; empty is the form
    // validate accepts for a mesh without uvs.
    if (!anyUv) mesh->uvs.clear();
    if (!allNormals) mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

// Reads straight from disk and bypasses the cache. The mesh is named after the bare file name, not
// the path.
std::shared_ptr<Mesh> loadObjFile(const std::filesystem::path& file, std::string& error) {
    std::string text, why;
    if (!readDataFile(file, text, why)) {
        error = "cannot open mesh " + file.string() + ": " + why;
        return nullptr;
    }
    return parseObj(text, file.filename().string(), error);
}

// Primitive names win over cached assets. The cache is searched before the suffix test, so an
// adopted mesh is found even if its name does not end in .obj. Failed loads are not cached and are
// tried again on the next call.
MeshRef meshAsset(std::string_view nameOrPath, std::string& error) {
    if (auto p = Mesh::primitive(nameOrPath)) return p;
    if (auto it = assetCache().find(nameOrPath); it != assetCache().end()) return it->second;
    if (!nameOrPath.ends_with(".obj")) {
        std::string list;
        for (const auto& n : Mesh::primitiveNames()) list += (list.empty() ? "" : ", ") + n;
        error = "mesh \"" + std::string(nameOrPath) + "\" is neither a primitive (" + list + ") nor an .obj path";
        return nullptr;
    }
    auto m = readMeshAsset(nameOrPath, error);
    if (!m) return nullptr;
    assetCache().emplace(std::string(nameOrPath), m);
    return m;
}

// Loads without touching the cache; meshAsset or adoptMeshAsset stores the result. The name
// becomes the full path, because adoptMeshAsset uses it as the key and toJson writes it.
std::shared_ptr<Mesh> readMeshAsset(std::string_view path, std::string& error) {
    std::string text;
    auto where = locateAsset(path, error);
    if (!where || !readAsset(*where, text, error)) return nullptr;
    auto m = parseObj(text, where->file.filename().string(), error);
    if (!m) return nullptr;
    m->name = std::string(path);
    return m;
}

bool isMeshAssetCached(std::string_view path) { return assetCache().find(path) != assetCache().end(); }

// Null and unnamed meshes are ignored. If the name is already cached the existing mesh stays, so
// references handed out earlier and later agree.
void adoptMeshAsset(MeshRef mesh) {
    if (mesh && !mesh->name.empty()) assetCache().emplace(mesh->name, std::move(mesh));
}

KZ_FIELD_TYPE_FROM_TRAITS(MeshRef)

bool FieldTraits<MeshRef>::fromJson(MeshRef& v, const Json& j, LoadContext&, std::string& e) {
    // Null clears the field and succeeds. On any failure v keeps its old mesh.
    if (j.is_null()) {
        v.reset();
        return true;
    }
    if (!j.is_string()) return fieldio::fail(e, "a primitive name or an .obj path", j);
    auto m = meshAsset(j.get<std::string>(), e);
    if (!m) return false;
    v = m;
    return true;
}

// Only the name is saved, not the geometry, so a mesh reads back only if meshAsset can find that
// name.
Json FieldTraits<MeshRef>::toJson(const MeshRef& v) {
    if (!v) return nullptr;
    return v->name;
}

}  // namespace kz
