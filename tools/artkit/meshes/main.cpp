// artkit_meshes: builds every model of the game from meshes.json into <content>/meshes/.
//
//   artkit_meshes <meshes.json> <content-dir> [name...]
//
// Each entry of meshes.json is a model made of parts (lofts, boxes, wings, ellipsoids, tori,
// icospheres, spike stars, asteroids), each placed, mirrored or repeated. The model is
// written as <name>.obj; an entry with a "sidecar" object also gets <name>.json holding that
// object plus the model's length (Z extent) and bounds, for the templates that place flames,
// rotors or a rocket on its pad.
#include "MeshBuild.h"
#include "core/Files.h"
#include "core/Noise.h"
#include "core/Rng.h"

#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <set>

using artkit::Tris;
using Json = nlohmann::json;

namespace {

// A single number fills all three axes: 2 becomes (2, 2, 2). Optional settings arrive as null when
// absent and take the fallback. Anything else must be an array of at least three numbers, or the
// JSON library throws and main reports it.
glm::vec3 vec3(const Json& j, glm::vec3 fallback) {
    if (j.is_null()) return fallback;
    if (j.is_number()) return glm::vec3(j.get<float>());
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

std::vector<artkit::Section> sections(const Json& j) {
    std::vector<artkit::Section> out;
    for (const auto& s : j) {
        artkit::Section sec;
        // The order in the file is z, hw, hh, dy, dx, with dy ahead of dx unlike the struct. [1,
        // 0.5] alone is a round section of radius 0.5 on the axis.
        sec.z = s.at(0);
        sec.hw = s.at(1);
        sec.hh = s.size() > 2 ? s.at(2).get<float>() : sec.hw;
        sec.dy = s.size() > 3 ? s.at(3).get<float>() : 0.f;
        sec.dx = s.size() > 4 ? s.at(4).get<float>() : 0.f;
        out.push_back(sec);
    }
    return out;
}

// A lumpy rock: an icosphere pushed in and out by noise, with a few round craters.
Tris asteroid(const Json& j) {
    Tris t = artkit::icosphere(j.value("subdivisions", 3));
    const artkit::Noise3 noise(j.at("seed").get<std::uint64_t>());
    // Craters draw from a generator of their own, so changing their number leaves the surface
    // noise as it was.
    artkit::Rng rng(j.at("seed").get<std::uint64_t>() * 7919 + 1);
    struct Crater {
        glm::vec3 centre;
        float radius, depth;
    };
    std::vector<Crater> craters;
    for (int i = 0, n = j.value("craters", 0); i < n; ++i) {
        // Normalised onto the unit sphere, where the icosphere's corners lie too, so the dot
        // product below is the cosine of the angle between them.
        const glm::vec3 c = glm::normalize(glm::vec3(rng.gauss(), rng.gauss(), rng.gauss()));
        craters.push_back({c, static_cast<float>(rng.range(0.25, 0.55)), static_cast<float>(rng.range(0.06, 0.14))});
    }
    const float rough = j.value("roughness", 0.3f), freq = j.value("frequency", 1.6f);
    const float pinch = j.value("pinch", 0.0f), radius = j.at("radius");
    const glm::vec3 stretch = vec3(j.value("stretch", Json()), glm::vec3(1));
    for (auto& tri : t)
        for (auto& p : tri.p) {
            // The displacement depends on the position alone. Triangles hold separate copies of a
            // shared corner, and equal inputs move those copies to the same place, which keeps the
            // rock closed.
            float d = 1 + rough * static_cast<float>(noise.fbm(p.x * freq, p.y * freq, p.z * freq, 4));
            for (const auto& c : craters) {
                // Angular distance in crater radii, the radius being in radians. The clamp keeps
                // rounding from pushing acos out of its domain. With depth 0.1, the centre sinks
                // 0.1, a = 0.5 sinks 0.075, a = 1 is level and a = 1.2 rises 0.05, so bowl and rim
                // join without a step.
                const float a = std::acos(std::clamp(glm::dot(p, c.centre), -1.f, 1.f)) / c.radius;
                if (a < 1) d -= c.depth * (1 - a * a);                        // bowl
                else if (a < 1.4f) d += c.depth * 0.5f * std::sin((a - 1) / 0.4f * 3.14159f);  // rim
            }
            glm::vec3 q = p * d * stretch;
            if (pinch > 0) {
                // Uses z on the unit sphere, before stretching, so the waist stays in the middle
                // whatever the proportions. With pinch 0.5 the width factor is 0.5 at z = 0 and
                // about 0.93 at z = 0.4.
                const float w = 1 - pinch * std::exp(-p.z * p.z / 0.08f);
                q.x *= w;
                q.y *= w;
            }
            p = q * radius;
        }
    // A stretch with an odd number of negative factors would leave the rock inside out.
    artkit::faceOutwards(t);
    return t;
}

// Cones along the twelve corner directions of an icosahedron (a spiked ball's spikes).
Tris spikeStar(const Json& j) {
    const float base = j.at("base"), inner = j.at("from"), outer = j.at("to");
    const int seg = j.value("segments", 5);
    const Tris ico = artkit::icosphere(0);
    std::set<std::array<long, 3>> seen;
    Tris out;
    for (const auto& tri : ico)
        for (const auto& d : tri.p) {
            // Twenty faces name each of the twelve corners five times. Rounding to thousandths
            // makes those repeats compare equal, so each direction gets one spike.
            if (!seen.insert({std::lround(d.x * 1000), std::lround(d.y * 1000), std::lround(d.z * 1000)}).second) continue;
            Tris cone = artkit::loft({{inner, base, base}, {outer, 0, 0}}, seg, 0);
            // Turn +Z onto d: yaw then pitch.
            const float yaw = glm::degrees(std::atan2(d.x, d.z));
            // Negated because positive pitch tips +Z downwards: d.y = 1 needs -90. Pitch is
            // applied before yaw, so the yaw can be read straight from x and z.
            const float pitch = glm::degrees(-std::asin(std::clamp(d.y, -1.f, 1.f)));
            // The turn is about the origin, so the cone's base and tip keep their distances from
            // the centre.
            artkit::place(cone, {glm::vec3(1), {pitch, yaw, 0}, glm::vec3(0)});
            out.insert(out.end(), cone.begin(), cone.end());
        }
    return out;
}

// Builds the bare shape in its own frame. Missing required settings and unknown names throw, which
// ends the whole run in main.
Tris shape(const Json& p) {
    const std::string kind = p.at("shape");
    if (kind == "loft") return artkit::loft(sections(p.at("sections")), p.value("segments", 8), p.value("phase", 0.f));
    if (kind == "box") return artkit::box(vec3(p.at("size"), glm::vec3(1)));
    if (kind == "wing") {
        std::vector<glm::vec2> outline;
        for (const auto& q : p.at("planform")) outline.push_back({q.at(0).get<float>(), q.at(1).get<float>()});
        const auto& t = p.at("thickness");
        return artkit::wing(outline, t.at(0), t.at(1));
    }
    if (kind == "ellipsoid")
        return artkit::ellipsoid(vec3(p.at("radii"), glm::vec3(1)), p.value("rings", 8), p.value("segments", 12));
    if (kind == "torus") return artkit::torus(p.at("major"), p.at("minor"), p.value("segments", 24), p.value("sides", 8));
    if (kind == "icosphere") {
        Tris t = artkit::icosphere(p.value("subdivisions", 1));
        // The icosphere comes with radius 1, so its size is applied as a uniform scale.
        artkit::place(t, {glm::vec3(p.at("radius").get<float>()), glm::vec3(0), glm::vec3(0)});
        return t;
    }
    if (kind == "asteroid") return asteroid(p);
    if (kind == "spikes") return spikeStar(p);
    throw std::runtime_error("unknown shape \"" + kind + "\"");
}

// The order is fixed: place, array, repeat, mirror, then planar mapping. Each step multiplies what
// the one before made, so an array of 3, repeated 4 times and mirrored, gives 24 copies.
Tris part(const Json& p, float uvPerMetre) {
    Tris t = shape(p);
    const std::string kind = p.at("shape");
    artkit::place(t, {vec3(p.value("scale", Json()), glm::vec3(1)), vec3(p.value("rot", Json()), glm::vec3(0)),
                      vec3(p.value("at", Json()), glm::vec3(0))});
    if (p.contains("array")) {
        const auto& a = p.at("array");
        // Steps run along the model's axes, not the part's turned ones. The first copy stays put:
        // count 3 with step (0, 0, 2) gives offsets 0, 2 and 4.
        const glm::vec3 step = vec3(a.at("step"), glm::vec3(0));
        Tris all;
        for (int i = 0, n = a.at("count"); i < n; ++i) {
            Tris c = t;
            artkit::place(c, {glm::vec3(1), glm::vec3(0), step * float(i)});
            all.insert(all.end(), c.begin(), c.end());
        }
        t.swap(all);
    }
    if (p.contains("repeat")) {
        const auto& r = p.at("repeat");
        // Turns about the model's origin, so the part's "at" decides how far out the copies sit.
        // Only the first letter of "axis" is read.
        t = artkit::repeatAround(t, r.at("count"), r.value("axis", std::string("z"))[0], r.value("start", 0.f));
    }
    if (p.value("mirror", false)) {
        Tris m = t;
        artkit::mirrorX(m);
        t.insert(t.end(), m.begin(), m.end());
    }
    // Only these two shapes bring map coordinates of their own, which copies and mirrored halves
    // carry along. The rest are still at zero and are mapped here from their final positions.
    const bool mapped = (kind == "ellipsoid" || kind == "torus") && p.value("uv", std::string()) != "planar";
    if (!mapped) artkit::planarUv(t, uvPerMetre);
    return t;
}

Json rounded(glm::vec3 v) {
    // Adding 0.0 turns a negative zero into a plain one, so the JSON does not show -0.0.
    auto r = [](float x) { return std::round(x * 1000.0) / 1000.0 + 0.0; };
    return Json::array({r(v.x), r(v.y), r(v.z)});
}

// The model is written before its sidecar, so a sidecar failure leaves the new .obj in place.
// Write errors return false; bad descriptions throw instead.
bool build(const std::string& name, const Json& desc, const std::filesystem::path& outDir) {
    artkit::MeshAssembler mesh;
    const float uvPerMetre = desc.value("uv_per_metre", 0.25f);
    // Parts are smoothed one at a time with their own crease angle, so normals do not blend across
    // two parts that touch.
    for (const auto& p : desc.at("parts")) mesh.add(part(p, uvPerMetre), p.value("crease", 30.f));
    std::string error;
    std::vector<std::string> header = {name + ".obj: made by artkit_meshes from tools/artkit/meshes/meshes.json",
                                       "frame: Y up, +Z forward, metres (X mirrored in this file, as OBJ is right-handed)"};
    if (desc.contains("about")) header.push_back(desc.at("about").get<std::string>());
    if (!artkit::writeObj(outDir / (name + ".obj"), mesh.mesh(), header, error)) {
        std::cerr << "artkit_meshes: " << error << "\n";
        return false;
    }
    if (desc.contains("sidecar")) {
        Json side = desc.at("sidecar");
        // Rounded after subtracting, so it can differ by 0.001 from the bounds below: -0.0004 to
        // 1.0004 gives a length of 1.001 but bounds of 0 and 1. Both keys replace any of the same
        // name in the description.
        side["length"] = rounded(mesh.boundsMax() - mesh.boundsMin())[2];
        side["bounds"] = {{"min", rounded(mesh.boundsMin())}, {"max", rounded(mesh.boundsMax())}};
        if (!artkit::writeTextFile(outDir / (name + ".json"), side.dump(2) + "\n", error)) {
            std::cerr << "artkit_meshes: " << error << "\n";
            return false;
        }
    }
    std::printf("%-22s %6zu triangles  %6.2f x %6.2f x %6.2f m\n", (name + ".obj").c_str(), mesh.mesh().triangles.size(),
                mesh.boundsMax().x - mesh.boundsMin().x, mesh.boundsMax().y - mesh.boundsMin().y,
                mesh.boundsMax().z - mesh.boundsMin().z);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: artkit_meshes <meshes.json> <content-dir> [name...]\n";
        return 2;
    }
    std::string text, error;
    if (!artkit::readTextFile(argv[1], text, error)) {
        std::cerr << "artkit_meshes: " << error << "\n";
        return 1;
    }
    // An empty set means no filter, so every model is built.
    const std::set<std::string> only(argv + 3, argv + argc);
    try {
        // The last two arguments make syntax errors throw and let the file contain comments.
        const Json all = Json::parse(text, nullptr, true, true);
        const std::filesystem::path outDir = std::filesystem::path(argv[2]) / "meshes";
        for (const auto& [name, desc] : all.items()) {
            // Entries starting with an underscore are skipped even when asked for by name.
            if (name.starts_with("_") || (!only.empty() && !only.count(name))) continue;
            // Stops at the first failure; models written before it stay on disk.
            if (!build(name, desc, outDir)) return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "artkit_meshes: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
