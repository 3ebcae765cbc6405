// Materials: the renderer's own copy on first request, sharing, property fallbacks, keywords,
// and material data read from scene values.
#include "RenderTestSupport.h"

#include "platform/core/Json.h"
#include "platform/core/World.h"
#include "platform/data/ContentDir.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace kz;

namespace {
class MaterialTest : public kztest::RenderFixture {
protected:
    // Globals are static and outlive a test. A leftover _DissolveAmount of 0.3 would break the
    // checks elsewhere that expect the shader default of 0.
    ~MaterialTest() override { Shader::clearGlobals(); }
    // Assigns through setSharedMaterial, so the renderer starts without a copy of its own and
    // points at the very material the caller passed.
    MeshRenderer& renderer(const char* name, MaterialRef m) {
        auto* r = world().create(name).addComponent<MeshRenderer>();
        r->mesh = Mesh::primitive("cube");
        r->setSharedMaterial(std::move(m));
        return *r;
    }
};
const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
}  // namespace

// The first call to material() clones the shared material and puts the clone in the renderer's
// slot, so sharedMaterial() returns the clone from then on. Later calls hand back that same
// object. B, which didn't ask, keeps the original.
TEST_F(MaterialTest, OwnCopyIsMadeOnFirstRequestAndLeavesTheSharedOneAlone) {
    auto shared = std::make_shared<Material>("particleAdditive");
    shared->name = "Beam";
    shared->setColor("_TintColor", green);
    MeshRenderer& a = renderer("A", shared);
    MeshRenderer& b = renderer("B", shared);

    EXPECT_FALSE(a.hasOwnMaterial());
    Material& own = a.material();
    EXPECT_TRUE(a.hasOwnMaterial());
    EXPECT_NE(a.sharedMaterial(), shared);
    EXPECT_EQ(&own, a.sharedMaterial().get());
    EXPECT_EQ(own.name, "Beam (Instance)");
    EXPECT_EQ(own.shader(), "particleAdditive");
    EXPECT_EQ(own.getColor("_TintColor"), green);  // starts as a copy

    own.setColor("_TintColor", red);
    EXPECT_EQ(shared->getColor("_TintColor"), green);
    EXPECT_EQ(b.sharedMaterial(), shared);
    EXPECT_EQ(&a.material(), &own);  // the same copy every time

    // Changing the shared material reaches every renderer still drawing it, not the copy.
    shared->setFloat("_DissolveAmount", 0.5f);
    EXPECT_FLOAT_EQ(b.sharedMaterial()->getFloat("_DissolveAmount"), 0.5f);
    // The copy was taken before the change and has no value of its own for this property, so it
    // reads the fallback, 0.
    EXPECT_FLOAT_EQ(own.getFloat("_DissolveAmount"), 0.f);
}

TEST_F(MaterialTest, AssignedMaterialIsDrawnItselfAndCopiedAgainOnlyWhenAsked) {
    MeshRenderer& r = renderer("R", std::make_shared<Material>("lit"));
    // Gives the renderer its own copy first, so that the assignment below has a state to reset:
    // hasOwnMaterial() must go back to false.
    r.material();
    auto dissolve = std::make_shared<Material>("dissolve");
    r.setMaterial(dissolve);
    EXPECT_EQ(r.sharedMaterial(), dissolve);
    EXPECT_FALSE(r.hasOwnMaterial());
    // Written through the caller's pointer after the assignment. The renderer sees it because
    // setMaterial keeps the object itself and doesn't clone it.
    dissolve->setFloat("_DissolveAmount", 0.4f);  // as Mission 3 does with its field
    EXPECT_FLOAT_EQ(r.sharedMaterial()->getFloat("_DissolveAmount"), 0.4f);
}

TEST_F(MaterialTest, RendererWithoutMaterialGetsAFreshOneOfItsDefaultShader) {
    auto* line = world().create("L").addComponent<LineRenderer>();
    // Reading sharedMaterial() creates nothing and may return null. It is material() that fills an
    // empty slot, with a shader that depends on the kind of renderer: "unlit" for lines, "lit" for
    // meshes.
    EXPECT_EQ(line->sharedMaterial(), nullptr);
    EXPECT_EQ(line->material().shader(), "unlit");
    auto* mesh = world().create("M").addComponent<MeshRenderer>();
    EXPECT_EQ(mesh->material().shader(), "lit");
}

TEST_F(MaterialTest, CopiedObjectsShareTheMaterialUntilTheyAskForTheirOwn) {
    auto shared = std::make_shared<Material>("lit");
    MeshRenderer& original = renderer("Ship", shared);
    // Instantiating copies the reference to the material, not the material, so both renderers
    // point at one object until the copy calls material().
    GameObject& copy = world().instantiate(original.gameObject());
    auto* cr = copy.getComponent<MeshRenderer>();
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->sharedMaterial(), shared);
    EXPECT_EQ(cr->mesh, original.mesh);
    cr->material().setColor(red);
    EXPECT_EQ(original.sharedMaterial(), shared);
    EXPECT_NE(shared->color(), red);
}

TEST_F(MaterialTest, PropertiesFallBackToGlobalsThenShaderDefaults) {
    Material m("dissolve");
    EXPECT_EQ(m.getColor("_Color"), (Color{1, 1, 1, 1}));          // shader default
    EXPECT_FLOAT_EQ(m.getFloat("_DissolveAmount"), 0);
    // The final fallback is zero in all four channels, alpha included, unlike the opaque white
    // that _Color gets from its shader.
    EXPECT_EQ(m.getColor("_Unknown"), (Color{0, 0, 0, 0}));        // nothing anywhere
    EXPECT_TRUE(m.hasProperty("_DissolveAmount"));
    EXPECT_FALSE(m.hasProperty("_Unknown"));
    Shader::setGlobalFloat("_DissolveAmount", 0.3f);
    Shader::setGlobalColor("_Unknown", red);
    EXPECT_FLOAT_EQ(m.getFloat("_DissolveAmount"), 0.3f);          // global over default
    EXPECT_EQ(m.getColor("_Unknown"), red);
    m.setFloat("_DissolveAmount", 0.9f);
    EXPECT_FLOAT_EQ(m.getFloat("_DissolveAmount"), 0.9f);          // own value over global
    m.setVector("_Offset", {1, 2, 3, 4});
    EXPECT_EQ(m.getVector("_Offset"), Vec4(1, 2, 3, 4));

    EXPECT_FALSE(m.isKeywordEnabled("_Emission"));
    m.enableKeyword("_Emission");
    EXPECT_TRUE(m.isKeywordEnabled("_Emission"));
    m.disableKeyword("_Emission");
    m.disableKeyword("_Emission");  // twice is harmless
    EXPECT_FALSE(m.isKeywordEnabled("_Emission"));

    // A refused shader name returns false and leaves the current shader in place, so the queue
    // read below is still that of "dissolve".
    EXPECT_FALSE(m.setShader("toon"));
    EXPECT_EQ(m.shader(), "dissolve");
    EXPECT_EQ(m.renderQueue(), 2000);
    EXPECT_EQ(Material("particleAdditive").renderQueue(), 3000);
}

TEST_F(MaterialTest, SceneValuesMakeInlineMaterialsAndShareMaterialFiles) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("kz-material-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "materials");
    std::ofstream(dir / "materials" / "Beam.json") << R"({"shader": "particleAdditive", // a comment
        "colors": {"_TintColor": [1, 0, 0]}, "keywords": ["_Emission"]})";
    // Well-formed JSON with an unknown shader, so the failure comes from the material data and not
    // from parsing. The error must then carry the file's path in front.
    std::ofstream(dir / "materials" / "Broken.json") << R"({"shader": "toon"})";
    // The content folder is a process-wide setting that content paths are resolved against, so the
    // old one is kept and put back at the end.
    const fs::path before = contentDir();
    setContentDir(dir);

    LoadContext ctx;
    std::string err;
    MaterialRef a, b, c;
    ASSERT_TRUE(FieldTraits<MaterialRef>::fromJson(a, Json("materials/Beam.json"), ctx, err)) << err;
    ASSERT_TRUE(FieldTraits<MaterialRef>::fromJson(b, Json("materials/Beam.json"), ctx, err)) << err;
    // Compares pointers: the second load of the same path must return the first object, so a
    // change to it reaches everyone who named that file.
    EXPECT_EQ(a, b);  // one shared material per file
    EXPECT_EQ(a->name, "Beam");
    // The file gives three numbers, [1, 0, 0], and red has alpha 1, so a missing alpha is read as
    // 1.
    EXPECT_EQ(a->getColor("_TintColor"), red);
    EXPECT_TRUE(a->isKeywordEnabled("_Emission"));
    // A material from a file is written back as a reference to that file under "asset".
    EXPECT_EQ(FieldTraits<MaterialRef>::toJson(a)["asset"], "materials/Beam.json");

    const Json inline1 = Json::parse(R"({"shader": "lit", "floats": {"_Glossiness": 0.2}})");
    ASSERT_TRUE(FieldTraits<MaterialRef>::fromJson(c, inline1, ctx, err)) << err;
    MaterialRef d;
    ASSERT_TRUE(FieldTraits<MaterialRef>::fromJson(d, inline1, ctx, err)) << err;
    // Both came from the same Json value, yet the pointers differ, since there is no path to share
    // them by.
    EXPECT_NE(c, d);  // each inline value is its own material
    EXPECT_FLOAT_EQ(c->getFloat("_Glossiness"), 0.2f);

    // The message is a fragment searched for within the error text, so the wording around it may
    // change. Each fragment names the offending key, value or path, which is what someone fixing a
    // scene needs.
    struct Bad {
        Json value;
        const char* message;
    };
    const Bad bad[] = {
        {Json::parse(R"({"shader": "toon"})"), "unknown shader \"toon\""},
        {Json::parse(R"({"shader": "lit", "colour": {}})"), "unknown material key \"colour\""},
        {Json::parse(R"({"colors": {"_Color": "red"}})"), "colors._Color"},
        {Json::parse(R"({"floats": {"_X": [1]}})"), "floats._X"},
        {Json::parse(R"({"keywords": "_Emission"})"), "keywords"},
        {Json("materials/Missing.json"), "cannot find \"materials/Missing.json\""},
        {Json("materials/Broken.json"), "materials/Broken.json: unknown shader"},
        {Json("../outside.json"), "leaves the content folder"},
        {Json(3), "a material is a content path or an object"},
    };
    for (const Bad& x : bad) {
        // Fresh for each case, so a message left by an earlier failure can't satisfy the search.
        MaterialRef m;
        std::string e;
        EXPECT_FALSE(FieldTraits<MaterialRef>::fromJson(m, x.value, ctx, e)) << x.value.dump();
        EXPECT_NE(e.find(x.message), std::string::npos) << e;
    }
    setContentDir(before);
}

TEST_F(MaterialTest, TexturesComeFromPngFilesBottomRowFirst) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kz-texture-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "textures");
    // 2 × 2 pixels, rows bottom-up: bottom red, green; top blue, white.
    const std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string err;
    // writePng takes the rows bottom-up, as Texture holds them. If the writer and the loader
    // disagreed on the order, the rows would come back swapped and the pixel checks below would
    // fail.
    ASSERT_TRUE(writePng(dir / "textures" / "check.png", 2, 2, px, err)) << err;
    // The file exists under a .png name but can't be decoded, which separates "cannot decode" from
    // the "cannot find" of none.png.
    std::ofstream(dir / "textures" / "junk.png") << "not a picture";
    const fs::path before = contentDir();
    setContentDir(dir);

    TextureRef t = textureAsset("textures/check.png", err);
    ASSERT_NE(t, nullptr) << err;
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->pixel(0, 0), (Color{1, 0, 0, 1}));
    // pixel(x, y) counts y from the bottom: (0, 1) is the third pixel, bytes 8 to 11 of px, which
    // is blue.
    EXPECT_EQ(t->pixel(0, 1), (Color{0, 0, 1, 1}));
    EXPECT_EQ(t->pixels(), px);
    // Compares pointers: a second request for the path gives the texture already loaded.
    EXPECT_EQ(textureAsset("textures/check.png", err), t);

    const Json j = Json::parse(R"({"shader": "unlit", "textures": {"_MainTex": "textures/check.png"}})");
    MaterialRef m;
    LoadContext ctx;
    ASSERT_TRUE(FieldTraits<MaterialRef>::fromJson(m, j, ctx, err)) << err;
    EXPECT_EQ(m->mainTexture(), t);
    // Saving writes the texture's content path, not its pixels, so the path has to stay with the
    // loaded texture.
    EXPECT_EQ(m->toJson()["textures"]["_MainTex"], "textures/check.png");

    EXPECT_EQ(textureAsset("textures/junk.png", err), nullptr);
    EXPECT_NE(err.find("cannot decode image"), std::string::npos) << err;
    EXPECT_EQ(textureAsset("textures/none.png", err), nullptr);
    EXPECT_NE(err.find("cannot find \"textures/none.png\""), std::string::npos) << err;
    // Four bytes per pixel: 3 * 3 * 4 = 36 are needed. A buffer of the wrong size gives null and
    // an error with both counts.
    EXPECT_EQ(Texture::fromPixels(3, 3, std::vector<std::uint8_t>(8), "odd", err), nullptr);
    EXPECT_NE(err.find("expected 36 bytes, got 8"), std::string::npos) << err;
    setContentDir(before);
}
