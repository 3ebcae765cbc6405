// The committed models: each parses, is sane, closed and outward-facing, has the size of its
// kind, and the ships' sidecars agree with their models. The fighters and enemies must be
// told apart by silhouette.
#include "ContentFiles.h"
#include "core/ObjIO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <fstream>
#include <map>

namespace {

using artkit::ObjMesh;
using artkit_test::contentDir;

// A model's file stem and the range for the longest side of its bounding box, both ends allowed.
struct MeshCase {
    const char* name;
    float longestMin, longestMax;  // metres
};

// The range applies to whichever axis is longest, so it catches a wrong scale but not a model
// lying on its side. A new model file needs a row here, or EveryFileIsChecked fails.
const MeshCase kMeshes[] = {
    {"ship1", 6, 12},      {"ship2", 8, 14},      {"enemy1", 5, 10},     {"enemy2", 6, 12},
    {"enemy3", 4, 8},      {"asteroid1", 5, 16},  {"asteroid2", 5, 16},  {"asteroid3", 5, 16},
    {"asteroid4", 5, 16},  {"earth", 1.9f, 2.1f}, {"moon", 1.9f, 2.1f},  {"mars", 1.9f, 2.1f},
    {"uranus", 1.9f, 2.1f}, {"tower", 15, 40},    {"tower_turret", 7, 12}, {"mine", 4, 7},    {"absorber", 25, 50},  {"portal", 15, 35},   {"destroyer", 100, 160},
    {"helicopter", 8, 16}, {"helicopter_rotor", 8, 16}, {"helicopter_tail_rotor", 1, 4},
    {"rocket", 30, 60},    {"launch_pad", 25, 60},
    {"ground", 5000, 7000}, {"apron", 150, 250},   {"road", 900, 1100},   {"helipad", 15, 25},
    {"hangar", 30, 50},    {"hangar_door", 10, 20}, {"assembly_building", 80, 120}, {"assembly_door", 50, 70},
    {"office", 30, 50},    {"control_tower", 30, 45}, {"control_tower_cab", 7, 12}, {"fuel_tank", 10, 18},
    {"jeep", 3.5f, 5},     {"jeep_wheel", 0.7f, 1}, {"jet", 12, 18},       {"siren", 3, 4.5f},
    {"siren_lamp", 0.3f, 0.6f}, {"figure_torso", 0.5f, 0.8f}, {"figure_head", 0.25f, 0.4f},
    {"figure_cap", 0.25f, 0.4f}, {"figure_helmet", 0.25f, 0.4f}, {"figure_arm", 0.6f, 0.85f},
    {"figure_leg", 0.8f, 1}, {"robot", 1, 1.5f},   {"robot_eye", 0.2f, 0.3f}, {"tree", 8, 14},
};

// A failed read is recorded as a failure but does not end the test, so a caller that needs
// triangles must assert that there are some.
ObjMesh load(const std::string& name) {
    ObjMesh m;
    std::string error;
    EXPECT_TRUE(artkit::readObj(contentDir() / "meshes" / (name + ".obj"), m, error)) << error;
    return m;
}

void bounds(const ObjMesh& m, glm::vec3& lo, glm::vec3& hi) {
    // The start values are the wrong way round on purpose: the first point replaces both. A mesh
    // without points leaves lo above hi.
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    for (auto p : m.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
}

using Key = std::array<long long, 3>;
Key weld(glm::vec3 p) { return {std::llround(p.x * 1e3), std::llround(p.y * 1e3), std::llround(p.z * 1e3)}; }

class CommittedMesh : public testing::TestWithParam<MeshCase> {};

TEST_P(CommittedMesh, IsSaneClosedAndOutwardFacing) {
    const MeshCase c = GetParam();
    const ObjMesh m = load(c.name);
    ASSERT_FALSE(m.triangles.empty());

    glm::vec3 lo, hi;
    bounds(m, lo, hi);
    const glm::vec3 size = hi - lo;
    const float longest = std::max({size.x, size.y, size.z});
    EXPECT_GE(longest, c.longestMin) << c.name;
    EXPECT_LE(longest, c.longestMax) << c.name;

    // The tolerance leaves room for normals that were rounded when written as text.
    for (auto n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 2e-3f) << c.name;

    // Every corner has a normal and map coordinates; every face has an area and agrees with
    // its corners' normals about which side is out.
    std::map<std::pair<Key, Key>, int> directed;
    double volume = 0;
    // Bad faces are counted here and judged after the loop, so a model turned inside out gives one
    // failure for this rule instead of one for each face.
    int disagreeing = 0;
    for (const auto& t : m.triangles) {
        for (const auto& k : t) {
            // An absent index is -1, so this must stop the test before the normals are looked up
            // below.
            ASSERT_GE(k.vn, 0) << c.name;
            ASSERT_GE(k.vt, 0) << c.name;
        }
        const glm::vec3 a = m.positions[t[0].v], b = m.positions[t[1].v], d = m.positions[t[2].v];
        // The length of this vector is twice the face's area, and its direction follows from the
        // order of the corners.
        const glm::vec3 face = glm::cross(b - a, d - a);
        EXPECT_GT(glm::length(face), 1e-8f) << c.name << ": a face without area";
        // The three normals are summed, so on a smoothly shaded part one of them may lean away
        // from the face as long as the three together point to its outer side.
        const glm::vec3 corner = m.normals[t[0].vn] + m.normals[t[1].vn] + m.normals[t[2].vn];
        if (glm::dot(face, corner) <= 0) ++disagreeing;
        // Adds the signed volume of the tetrahedron between the origin and the face. Corners
        // (1,0,0), (0,1,0), (0,0,1) add 1/6, and the same corners in reverse order take 1/6 away.
        // Over a closed surface the sum is the enclosed volume wherever the origin lies, and it is
        // negative if the surface is inside out.
        volume += glm::dot(a, glm::cross(b, d)) / 6.0;
        // Counts the edges 0-1, 1-2 and 2-0 with their direction; % 3 leads the last corner back
        // to the first. Welded keys are used because neighbouring faces may store the same point
        // under different indices.
        for (int i = 0; i < 3; ++i) ++directed[{weld(m.positions[t[i].v]), weld(m.positions[t[(i + 1) % 3].v])}];
    }
    EXPECT_EQ(disagreeing, 0) << c.name << ": faces whose normals point inwards";
    EXPECT_GT(volume, 0) << c.name << ": the surface faces inwards";

    // Closed: every edge walked one way is walked back the other way as often (so each part
    // is a watertight shell, even where parts touch).
    int open = 0;
    // Counts are compared, not just presence: where two parts touch along an edge it is walked
    // twice each way, and 2 against 2 is still closed. Taking one triangle out of a simple shell
    // leaves three edges of its neighbours unanswered, so open becomes 3.
    for (const auto& [edge, count] : directed) {
        auto back = directed.find({edge.second, edge.first});
        if (back == directed.end() || back->second != count) ++open;
    }
    EXPECT_EQ(open, 0) << c.name << ": edges with a hole beside them";
}

INSTANTIATE_TEST_SUITE_P(Meshes, CommittedMesh, testing::ValuesIn(kMeshes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommittedMeshes, EveryFileIsChecked) {
    std::set<std::string> expected;
    for (const auto& c : kMeshes) expected.insert(c.name);
    // Comparing whole sets fails both for a file without a row and for a row without a file.
    EXPECT_EQ(artkit_test::stems(contentDir() / "meshes", ".obj"), expected);
}

// A missing file is recorded and gives an empty object; the caller's at() then throws, which ends
// that test.
nlohmann::json sidecar(const std::string& name) {
    std::ifstream in(contentDir() / "meshes" / (name + ".json"));
    EXPECT_TRUE(in) << name << ".json is missing";
    return in ? nlohmann::json::parse(in) : nlohmann::json::object();
}

struct ShipCase {
    const char* name;
    size_t nozzles;
};

class ShipSidecar : public testing::TestWithParam<ShipCase> {};

TEST_P(ShipSidecar, NozzlesSitAtTheTailOfTheModel) {
    const ShipCase c = GetParam();
    const auto side = sidecar(c.name);
    const ObjMesh m = load(c.name);
    glm::vec3 lo, hi;
    bounds(m, lo, hi);
    // Length runs along z with the tail at the low end. For a ship from z = -5 to 5 the nozzles
    // must lie at or below -5 + 0.1 * 10 = -4.
    EXPECT_NEAR(side.at("length").get<float>(), hi.z - lo.z, 0.01f);
    // Asserted before the loop, so that dividing by c.nozzles at the end gives the true mean.
    ASSERT_EQ(side.at("nozzles").size(), c.nozzles);
    glm::vec3 centre(0);
    for (const auto& n : side.at("nozzles")) {
        const glm::vec3 p(n.at(0).get<float>(), n.at(1).get<float>(), n.at(2).get<float>());
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(p[i], lo[i] - 0.05f);
            EXPECT_LE(p[i], hi[i] + 0.05f);
        }
        // Flames go out of the back: nozzles are in the last tenth of the ship.
        EXPECT_LE(p.z, lo.z + 0.1f * (hi.z - lo.z));
        centre += p;
    }
    // Thrust through the middle: the nozzles balance left and right.
    EXPECT_NEAR(centre.x / static_cast<float>(c.nozzles), 0.f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Ships, ShipSidecar, testing::Values(ShipCase{"ship1", 2}, ShipCase{"ship2", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sidecars, PlacementPointsLieOnTheirModels) {
    struct Point {
        const char* mesh;
        const char* key;
    };
    for (const Point p : {Point{"helicopter", "main_rotor"}, Point{"helicopter", "tail_rotor"},
                          Point{"launch_pad", "rocket_base"}, Point{"tower", "orb"}}) {
        // Points are held against the model's bounding box, not its surface, with half a metre to
        // spare so that a hub may stand a little clear of the body.
        const auto side = sidecar(p.mesh);
        const ObjMesh m = load(p.mesh);
        glm::vec3 lo, hi;
        bounds(m, lo, hi);
        const auto& v = side.at(p.key);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(v.at(i).get<float>(), lo[i] - 0.5f) << p.mesh << " " << p.key;
            EXPECT_LE(v.at(i).get<float>(), hi[i] + 0.5f) << p.mesh << " " << p.key;
        }
    }
}

// Silhouettes on a grid fitted to each model's own bounds, seen from the side, the top and the front.
constexpr int kGrid = 40;
using Silhouette = std::array<std::vector<bool>, 3>;

// Projects each triangle onto two axes per view and marks the cells whose centres it covers. Each
// axis is scaled to the grid by itself, so size and proportions drop out and only the outline is
// left to compare.
Silhouette silhouette(const ObjMesh& m) {
    glm::vec3 lo, hi;
    bounds(m, lo, hi);
    // A flat model has no extent on one axis; the small floor keeps the division below finite.
    const glm::vec3 size = glm::max(hi - lo, glm::vec3(1e-3f));
    const int axes[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    Silhouette s;
    for (int v = 0; v < 3; ++v) {
        s[v].assign(kGrid * kGrid, false);
        const int ax = axes[v][0], ay = axes[v][1];
        for (const auto& t : m.triangles) {
            glm::vec2 q[3];
            for (int k = 0; k < 3; ++k) {
                const glm::vec3 p = (m.positions[t[k].v] - lo) / size;
                q[k] = {p[ax] * kGrid, p[ay] * kGrid};
            }
            // Twice the triangle's signed area in this view. One seen edge-on has almost none and
            // is skipped, as it covers nothing and the weights below divide by the area.
            const float area = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[2].x - q[0].x) * (q[1].y - q[0].y);
            if (std::fabs(area) < 1e-9f) continue;
            for (int y = 0; y < kGrid; ++y)
                for (int x = 0; x < kGrid; ++x) {
                    const glm::vec2 c(x + 0.5f, y + 0.5f);
                    const float b0 = ((q[1].x - c.x) * (q[2].y - c.y) - (q[2].x - c.x) * (q[1].y - c.y)) / area;
                    const float b1 = ((q[2].x - c.x) * (q[0].y - c.y) - (q[0].x - c.x) * (q[2].y - c.y)) / area;
                    // b0 and b1 are the weights of corners 0 and 1, and 1 - b0 - b1 that of corner
                    // 2; the centre is inside when none is negative. Dividing by the signed area
                    // makes this hold for either winding, so faces turned away fill cells too.
                    if (b0 >= 0 && b1 >= 0 && b0 + b1 <= 1) s[v][y * kGrid + x] = true;
                }
        }
    }
    return s;
}

// For each view, divides the cells both shapes fill by the cells at least one fills, then averages
// the three: 1 for equal outlines, 0 for none in common. 600 shared cells out of 800 give 0.75.
// Two empty views count as equal, which also avoids 0 / 0.
float overlap(const Silhouette& a, const Silhouette& b) {
    float sum = 0;
    for (int v = 0; v < 3; ++v) {
        int both = 0, either = 0;
        for (int i = 0; i < kGrid * kGrid; ++i) {
            both += a[v][i] && b[v][i];
            either += a[v][i] || b[v][i];
        }
        sum += either ? float(both) / either : 1.f;
    }
    return sum / 3;
}

TEST(Silhouettes, FightersAndEnemiesAreToldApartAtAGlance) {
    const char* names[] = {"ship1", "ship2", "enemy1", "enemy2", "enemy3"};
    std::vector<Silhouette> shapes;
    for (const char* n : names) shapes.push_back(silhouette(load(n)));
    // j starts after i, so each of the ten pairs is compared once. The limit is on the average:
    // views of 0.9, 0.8 and 0.6 give 0.77 and pass, so two models may look alike from one side if
    // the others differ enough.
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j)
            EXPECT_LT(overlap(shapes[i], shapes[j]), 0.8f) << names[i] << " and " << names[j] << " look alike";
}

}  // namespace
