// The hole-decal pool: found by name, places decals in order, recycles the oldest.
#include "PackagesFixture.h"
#include "platform/core/Json.h"
#include "platform/packages/DecalPool.h"
#include "platform/render/Renderer.h"

#include <glm/gtx/quaternion.hpp>

using namespace kz;

// Has no common setup. Each test makes its own pool and sets its fields before the first frame,
// because the decals exist by the end of that frame.
class DecalPoolTest : public test::PackagesWorld {
protected:
    DecalPoolTest() = default;
};

TEST_F(DecalPoolTest, APoolOnANamedObjectPlacesDecalsAndRecyclesTheOldest) {
    GameObject& holder = engine.world().create("HolesMetal");
    auto* pool = holder.addComponent<BulletHolePool>();
    pool->poolSize = 3;
    frames(1);
    // The lookup goes by the name of the object that holds the pool, and an unknown name gives
    // null.
    EXPECT_EQ(BulletHolePool::find("HolesMetal"), pool);
    EXPECT_EQ(BulletHolePool::find("Nothing"), nullptr);
    ASSERT_EQ(pool->decals().size(), 3u);
    for (auto& d : pool->decals()) EXPECT_FALSE(d->activeSelf());  // hidden until placed
    // The decals are still inactive, so the search has to include inactive objects, which is what
    // `true` asks for.
    EXPECT_NE(pool->decals()[0]->getComponentInChildren<MeshRenderer>(true), nullptr);

    const Quat up{1, 0, 0, 0};
    std::vector<GameObject*> placed;
    // Five placements into three decals: placement i takes decal i % 3.
    for (int i = 0; i < 5; ++i) placed.push_back(pool->place({static_cast<float>(i), 0, 0}, up));
    // 0, 1, 2, then the oldest (0) and the next oldest (1) again.
    EXPECT_EQ(placed[0], pool->decals()[0].get());
    EXPECT_EQ(placed[1], pool->decals()[1].get());
    EXPECT_EQ(placed[2], pool->decals()[2].get());
    EXPECT_EQ(placed[3], placed[0]);
    EXPECT_EQ(placed[4], placed[1]);
    // Decal 0 went to x = 0 and then 3, decal 1 to 1 and then 4, and decal 2 stayed at 2. Only x
    // is compared, since the surface offset shifts a decal along its up axis.
    EXPECT_NEAR(placed[0]->transform().position().x, 3, 1e-6f);
    EXPECT_NEAR(placed[1]->transform().position().x, 4, 1e-6f);
    EXPECT_NEAR(placed[2]->transform().position().x, 2, 1e-6f);
    for (GameObject* d : placed) EXPECT_TRUE(d->activeInHierarchy());
}

TEST_F(DecalPoolTest, ADecalLiesOnTheSurfaceFacingAlongTheNormal) {
    GameObject& holder = engine.world().create("Holes");
    auto* pool = holder.addComponent<BulletHolePool>();
    pool->poolSize = 2;
    pool->surfaceOffset = 0.01f;
    frames(1);
    // A wall facing -Z: rotated from the world up to the normal.
    const Vec3 normal{0, 0, -1};
    // The shortest turn that takes +Y to the normal, so the decal's up axis ends up along the
    // normal.
    const Quat rot = glm::rotation(Vec3(0, 1, 0), normal);
    GameObject* d = pool->place({0, 1, 5}, rot);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(glm::length(d->transform().up() - normal), 0, 1e-5f);
    // The offset runs along the normal: z = 5 + (-1 × 0.01) = 4.99, just in front of the wall.
    EXPECT_NEAR(glm::length(d->transform().position() - Vec3(0, 1, 4.99f)), 0, 1e-5f);
}

TEST_F(DecalPoolTest, ATemplateIsCopiedForEveryDecal) {
    GameObject& tmpl = engine.world().create("MyHole");
    tmpl.addComponent<MeshRenderer>()->mesh = Mesh::primitive("quad");
    // The template itself stays hidden; a copy becomes active when it is placed, as checked below.
    tmpl.setActive(false);
    GameObject& holder = engine.world().create("Holes");
    auto* pool = holder.addComponent<BulletHolePool>();
    pool->poolSize = 4;
    pool->decalTemplate = Ref<GameObject>(&tmpl);
    frames(1);
    ASSERT_EQ(pool->decals().size(), 4u);
    EXPECT_EQ(pool->decals()[2]->name(), "MyHole(Clone)");
    GameObject* a = pool->place({0, 0, 0}, Quat{1, 0, 0, 0});
    EXPECT_TRUE(a->activeInHierarchy());
    // Destroying the pool takes its decals along.
    engine.world().destroy(holder);
    frames(2);
    // Counts inactive objects too, so any of the four copies left behind would raise the number
    // above 1.
    EXPECT_EQ(engine.world().findObjectsOfType<MeshRenderer>(true).size(), 1u);  // only the template
}

TEST_F(DecalPoolTest, AGroupReadsFromSceneData) {
    GameObject& holder = engine.world().create("Holes");
    auto* pool = holder.addComponent<BulletHolePool>();
    BulletHoleGroup g;
    LoadContext ctx;
    // Resolves the one reference used here and gives null for others.
    ctx.resolveObject = [&](std::string_view ref, std::string&) -> GameObject* { return ref == "#holes" ? &holder : nullptr; };
    std::string e;
    ASSERT_TRUE(FieldTraits<BulletHoleGroup>::fromJson(
        g, Json::parse(R"({"tag": "Metal", "physicMaterial": {"name": "Steel", "friction": 0.3}, "pool": "#holes"})"), ctx, e))
        << e;
    EXPECT_EQ(g.tag, "Metal");
    EXPECT_TRUE(g.hasPhysicMaterial);
    EXPECT_EQ(g.physicMaterial.name, "Steel");
    // The reference names an object, yet the field ends up holding the pool component on it.
    EXPECT_EQ(g.pool.get(), pool);
    // "tags" is not a known key, so the read fails rather than leaving the tag unset unnoticed.
    EXPECT_FALSE(FieldTraits<BulletHoleGroup>::fromJson(g, Json::parse(R"({"tags": "x"})"), ctx, e));
}
