// Meshes: the built-in primitives and OBJ files, including malformed ones.
#include "RenderTestSupport.h"

#include "platform/core/Json.h"
#include "platform/data/ContentDir.h"
#include "platform/render/Mesh.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace kz;

namespace {
// Every triangle's corners run clockwise seen from where its normals point.
void expectOutwardClockwise(const Mesh& m, const std::string& what) {
    // The string starts empty for each mesh, so a failure prints only what validate said about
    // this one.
    std::string err;
    // This runs before the loop because the loop uses m.indices to index positions and normals
    // with no bounds check of its own. A failed ASSERT leaves this helper only, so the calling
    // test goes on to its next check.
    ASSERT_TRUE(m.validate(err)) << what << ": " << err;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const auto a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        // The cross product points out of the side from which a, b, c run clockwise in left-handed
        // coordinates. Swapping two corners turns it round and makes the dot product below
        // negative.
        const Vec3 cr = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        const Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // Adding the three corner normals gives the side the triangle as a whole faces, which also
        // works on curved shapes where the corners differ. The comparison is strict, so a triangle
        // with no area fails too: its cross product is zero.
        ASSERT_GT(glm::dot(cr, n), 0) << what << " triangle " << t / 3;
    }
}
}  // namespace

TEST(Mesh, PrimitivesHaveTheirSizesAndOutwardFacingTriangles) {
    struct Case {
        const char* name;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"plane", {-5, 0, -5}, {5, 0, 5}},
        {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {"torus", {-0.5f, -0.1f, -0.5f}, {0.5f, 0.1f, 0.5f}},
    };
    // A primitive added to the library without a row here fails at this line, so none can go
    // unchecked.
    ASSERT_EQ(Mesh::primitiveNames().size(), std::size(cases));
    for (const Case& c : cases) {
        auto m = Mesh::primitive(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_GT(m->triangleCount(), 0u) << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m->boundsMin()[i], c.min[i], 1e-4f) << c.name;
            EXPECT_NEAR(m->boundsMax()[i], c.max[i], 1e-4f) << c.name;
        }
        expectOutwardClockwise(*m, c.name);
        EXPECT_EQ(Mesh::primitive(c.name), m);  // built once
    }
    // The quad faces a camera that looks along +Z; the plane faces up.
    EXPECT_EQ(Mesh::primitive("quad")->normals[0], Vec3(0, 0, -1));
    EXPECT_EQ(Mesh::primitive("plane")->normals[0], Vec3(0, 1, 0));
    EXPECT_EQ(Mesh::primitive("dodecahedron"), nullptr);
}

TEST(Mesh, ObjFacesBecomeLeftHandedTriangles) {
    // A right-handed unit square facing +Z (counter-clockwise seen from +Z), with texture
    // coordinates, normals and a negative index; then a triangle without normals.
    const char* text = R"(# comment
mtllib ignored.mtl
o Square
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
usemtl Hull
s off
f 1/1/1 2/2/1 3/3/1 -1/4/1
)";
    std::string err;
    auto m = parseObj(text, "square.obj", err);
    ASSERT_NE(m, nullptr) << err;
    // The four-cornered face is split into two triangles. Its last corner, -1, counts back from
    // the newest vertex and so means the fourth one, (0, 1, 0).
    EXPECT_EQ(m->triangleCount(), 2u);
    // The two triangles share their common corners: six separate positions would fail here.
    EXPECT_EQ(m->positions.size(), 4u);
    // X is mirrored: the square spans x in [-1, 0] and still faces +Z.
    EXPECT_FLOAT_EQ(m->boundsMin().x, -1);
    EXPECT_FLOAT_EQ(m->boundsMax().x, 0);
    EXPECT_EQ(m->normals[0], Vec3(0, 0, 1));
    // The third corner names vt 1 1. A flipped V would give (1, 0), and so would storing the
    // corners in reverse order.
    EXPECT_EQ(m->uvs[2], Vec2(1, 1));
    // Mirroring X alone would turn the winding over: corners (0,0,0), (-1,0,0), (-1,1,0) have a
    // cross product along -Z while the normal stays +Z. The parser therefore has to reverse the
    // index order as well.
    expectOutwardClockwise(*m, "square");

    auto t = parseObj("v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n", "tri.obj", err);
    ASSERT_NE(t, nullptr) << err;
    // Texture coordinates missing from the file stay missing and are not filled with zeros, while
    // missing normals are worked out, as the next check needs them.
    EXPECT_TRUE(t->uvs.empty());
    expectOutwardClockwise(*t, "computed normals");
}

TEST(Mesh, MalformedObjFilesFailWithTheirLine) {
    struct Bad {
        const char* text;
        const char* message;
    };
    // An error tied to a statement carries its line number; "no faces" is known only at the end of
    // the text and has none. With three vertices, -3 is the first of them, so -4 is already out of
    // range.
    const Bad cases[] = {
        {"", "bad.obj: no faces"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\n", "bad.obj: no faces"},
        {"v 0 0\n", "bad.obj:1: v needs 3 numbers"},
        {"v 0 0 zero\n", "bad.obj:1: \"zero\" is not a number"},
        {"v 0 0 nan\n", "bad.obj:1: \"nan\" is not a number"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "bad.obj:3: a face needs at least 3 corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "bad.obj:4: face corner \"4\" points past the vertices"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n", "bad.obj:4: face corner \"-4\" points past the vertices"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "bad.obj:4: face corner \"0\""},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n", "points past the texture coordinates"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//2 2//1 3//1\n", "points past the normals"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/x 2 3\n", "bad face corner \"1/x\""},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1/1 2 3\n", "bad face corner \"1//1/1\""},
        {"v 0 0 0\nbogus 1 2\n", "bad.obj:2: unknown statement \"bogus\""},
        {"\x89PNG\r\n\x1a\n", "bad.obj:1: unknown statement"},
    };
    for (const Bad& b : cases) {
        std::string err;
        EXPECT_EQ(parseObj(b.text, "bad.obj", err), nullptr) << b.text;
        EXPECT_NE(err.find(b.message), std::string::npos) << "got: " << err;
    }
}

TEST(Mesh, MeshValuesNamePrimitivesOrContentObjFiles) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("kz-mesh-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "models");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(dir / "models" / "tri.obj") << "v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n";
    std::ofstream(dir / "models" / "broken.obj") << "v 0 0 0\nf 1 2 3\n";
    // The content folder is a setting shared beyond this test, so the old one is kept here and put
    // back on the last line.
    const fs::path before = contentDir();
    setContentDir(dir);
    LoadContext ctx;
    std::string err;
    MeshRef m;
    ASSERT_TRUE(FieldTraits<MeshRef>::fromJson(m, Json("sphere"), ctx, err)) << err;
    EXPECT_EQ(m, Mesh::primitive("sphere"));
    ASSERT_TRUE(FieldTraits<MeshRef>::fromJson(m, Json("models/tri.obj"), ctx, err)) << err;
    EXPECT_EQ(m->triangleCount(), 1u);
    // A mesh read from a file is written back as the relative path it was named by, not as an
    // absolute one.
    EXPECT_EQ(FieldTraits<MeshRef>::toJson(m), "models/tri.obj");
    MeshRef again;
    ASSERT_TRUE(FieldTraits<MeshRef>::fromJson(again, Json("models/tri.obj"), ctx, err));
    EXPECT_EQ(again, m);
    struct Bad {
        Json value;
        const char* message;
    };
    // In broken.obj corner 1 exists and corner 2 is the first one missing, so the message names
    // "2". The parser's own text has to come through the field reader unchanged.
    const Bad bad[] = {
        {Json("models/broken.obj"), "broken.obj:2: face corner \"2\" points past the vertices"},
        {Json("models/missing.obj"), "cannot find \"models/missing.obj\""},
        {Json("../escape.obj"), "leaves the content folder"},
        {Json("/etc/passwd.obj"), "must be relative"},
        {Json("teapot"), "neither a primitive"},
        {Json(5), "expected a primitive name or an .obj path"},
    };
    for (const Bad& b : bad) {
        MeshRef x;
        std::string e;
        EXPECT_FALSE(FieldTraits<MeshRef>::fromJson(x, b.value, ctx, e)) << b.value.dump();
        EXPECT_NE(e.find(b.message), std::string::npos) << e;
    }
    setContentDir(before);
}
