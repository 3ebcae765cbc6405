/*
 * Fills a list of hidden decal objects once and then hands them out in a ring, moving and
 * re-showing one object per hit instead of creating new ones. Placing and listing both go through
 * the same guarded build step, so either may come before the first frame. The built-in decals
 * share one lazily made mesh, texture and material across pools, while the list, the ring index
 * and the built flag belong to each pool. The rest converts surface-to-pool records to and from
 * JSON and copies them.
 */
#include "platform/packages/DecalPool.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {

// A unit quad in the XZ plane facing +Y (front: clockwise seen from above).
MeshRef decalMesh() {
    static MeshRef mesh = [] {
        auto m = std::make_shared<Mesh>();
        m->name = "DecalQuad";
        m->positions = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
        m->normals.assign(4, Vec3{0, 1, 0});
        m->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        m->indices = {0, 1, 2, 0, 2, 3};
        m->recalculateBounds();
        return MeshRef(m);
    }();
    return mesh;
}

// A scorched hole: black core, a ragged brown rim fading out.
TextureRef scorchTexture() {
    static TextureRef tex = [] {
        constexpr int N = 64;
        std::vector<std::uint8_t> px(N * N * 4);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const float dx = (x + 0.5f) / N * 2 - 1, dy = (y + 0.5f) / N * 2 - 1;
                const float ang = std::atan2(dy, dx);
                // The sines stretch the radius by up to 18 percent to make the outline ragged.
                // Whole multiples of the angle make it meet itself where atan2 jumps from pi to
                // -pi.
                const float r = std::sqrt(dx * dx + dy * dy) * (1 + 0.12f * std::sin(ang * 7) + 0.06f * std::sin(ang * 13));
                // The core is solid up to r = 0.26 and gone at 0.32; the rim falls from 1 at r =
                // 0.35 to 0 at 0.95. At r = 0.5 the core is 0 and the rim 0.75, so alpha is 0.75 *
                // 0.75 * 0.85, about 0.48, stored as 121.
                const float core = std::clamp((0.32f - r) / 0.06f, 0.f, 1.f);
                const float rim = std::clamp((0.95f - r) / 0.6f, 0.f, 1.f);
                const float a = std::max(core, rim * rim * 0.85f);
                const float shade = 0.18f * (1 - core);
                const size_t i = static_cast<size_t>((y * N + x) * 4);
                px[i] = static_cast<std::uint8_t>(255 * shade);
                px[i + 1] = static_cast<std::uint8_t>(255 * shade * 0.8f);
                px[i + 2] = static_cast<std::uint8_t>(255 * shade * 0.6f);
                px[i + 3] = static_cast<std::uint8_t>(255 * a);
            }
        std::string error;
        TextureRef t = Texture::fromPixels(N, N, std::move(px), "DecalScorch", error);
        // Clamping keeps filtering at one edge from blending in texels of the opposite edge.
        if (t) t->wrap = TextureWrap::Clamp;
        return t;
    }();
    return tex;
}

// Every built-in decal of every pool points at this one material, so changing it at run time
// recolours them all.
MaterialRef scorchMaterial() {
    static MaterialRef m = [] {
        auto mat = std::make_shared<Material>("unlit");
        mat->name = "DecalScorch";
        mat->setMainTexture(scorchTexture());
        mat->setColor(Color{1, 1, 1, 1});
        mat->setRenderQueue(2600);  // blended, drawn after the opaque surfaces it lies on
        return mat;
    }();
    return m;
}

}  // namespace

// Built before the first frame (fields are set by then), or at the first use if that comes
// earlier.
void BulletHolePool::beforeFirstFrame() { build(); }

// Runs its body once per pool: changing poolSize or decalTemplate afterwards has no effect on the
// decals. The flag is set even for an empty pool, so the warning appears once and not at each
// shot. A negative size counts as 0.
void BulletHolePool::build() {
    if (built_) return;
    built_ = true;
    const int n = std::max(0, poolSize);
    if (n == 0) log::warning("Hole-decal pool \"{}\" has a pool size of 0 and places no decals", gameObject().name());
    decals_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        GameObject* d = nullptr;
        if (GameObject* t = decalTemplate.get()) {
            d = &world().instantiate(*t);
        } else {
            d = &makeDefaultDecal(i);
        }
        // Decals wait inactive until place() shows them.
        d->setActive(false);
        decals_.push_back(Ref<GameObject>(d));
    }
}

// Two objects are needed because place() overwrites the rotation of the outer one. The quad
// beneath keeps its own turn and size: index 3, for example, is turned by 411 % 360 = 51 degrees
// about the normal.
GameObject& BulletHolePool::makeDefaultDecal(int index) {
    GameObject& d = world().create(gameObject().name() + " BulletHole" + std::to_string(index));
    GameObject& quad = world().create("Quad", &d.transform());
    // Each decal turns its scorch mark a little differently.
    quad.transform().setLocalEulerAngles({0, static_cast<float>((index * 137) % 360), 0});
    quad.transform().setLocalScale(Vec3{decalSize, 1, decalSize});
    auto* r = quad.addComponent<MeshRenderer>();
    r->mesh = decalMesh();
    r->castShadows = false;
    r->setSharedMaterial(scorchMaterial());
    return d;
}

const std::vector<Ref<GameObject>>& BulletHolePool::decals() {
    build();
    return decals_;
}

// Returns null when the pool is empty or every decal in it has been destroyed.
GameObject* BulletHolePool::place(const Vec3& position, const Quat& rotation) {
    build();
    if (decals_.empty()) return nullptr;
    // A decal destroyed from outside is skipped (and the pool shrinks by it).
    for (size_t tries = 0; tries < decals_.size(); ++tries) {
        GameObject* d = decals_[static_cast<size_t>(next_)].get();
        // The index advances before the null check, so a destroyed entry is passed over and the
        // loop ends after one full round. With 3 decals and next_ at 2, entry 2 is tried and next_
        // wraps to 0.
        next_ = (next_ + 1) % static_cast<int>(decals_.size());
        if (!d) continue;
        const Vec3 up = rotation * Vec3{0, 1, 0};
        d->transform().setPositionAndRotation(position + up * surfaceOffset, rotation);
        // Re-activated so a recycled decal starts over (a fading template runs again).
        d->setActive(false);
        d->setActive(true);
        return d;
    }
    return nullptr;
}

// Nothing is destroyed or built here; the same objects are reused by later calls to place().
void BulletHolePool::clear() {
    for (auto& d : decals_)
        if (GameObject* g = d.get()) g->setActive(false);
    next_ = 0;
}

// Only the object that the name lookup returns is examined; if it carries no pool the result is
// null. The engine check comes first because world() is needed for the lookup.
BulletHolePool* BulletHolePool::find(std::string_view objectName) {
    if (!Engine::exists()) return nullptr;
    GameObject* go = world().find(objectName);
    return go ? go->getComponent<BulletHolePool>() : nullptr;
}

// The decals are not children of the pool, so they have to be destroyed explicitly. built_ stays
// true, so a late place() finds an empty list and returns null instead of creating new decals.
void BulletHolePool::onDestroy() {
    for (auto& d : decals_)
        if (GameObject* g = d.get()) world().destroy(*g);
    decals_.clear();
}

void BulletHolePool::reflect(TypeBuilder<BulletHolePool>& t) {
    t.field("poolSize", &BulletHolePool::poolSize)
        .field("decalTemplate", &BulletHolePool::decalTemplate)
        .field("decalSize", &BulletHolePool::decalSize)
        .field("surfaceOffset", &BulletHolePool::surfaceOffset)
        .state("next", &BulletHolePool::next_);
}

// ---------------------------------------------------------------- BulletHoleGroup

KZ_FIELD_TYPE_FROM_TRAITS(BulletHoleGroup)

bool FieldTraits<BulletHoleGroup>::fromJson(BulletHoleGroup& v, const Json& j, LoadContext& ctx, std::string& e) {
    if (!j.is_object()) return fieldio::fail(e, "a hole-decal group object", j);
    // Reading goes into a local group, so a failure at any key leaves v unchanged, and keys that
    // are absent get the defaults.
    BulletHoleGroup g;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        bool ok = true;
        if (k == "tag") ok = FieldTraits<std::string>::fromJson(g.tag, *it, ctx, e);
        else if (k == "material") ok = FieldTraits<MaterialRef>::fromJson(g.material, *it, ctx, e);
        else if (k == "physicMaterial") {
            // An explicit null is accepted and means the same as leaving the key out:
            // hasPhysicMaterial stays false.
            ok = it->is_null() || FieldTraits<PhysicMaterial>::fromJson(g.physicMaterial, *it, ctx, e);
            g.hasPhysicMaterial = !it->is_null();
        } else if (k == "pool") ok = readField(g.pool, *it, ctx, e);
        else return e = "unknown hole-decal group key \"" + k + "\"", false;
        // The key is put in front of the nested message, so the error tells which entry was wrong.
        if (!ok) return e = "\"" + k + "\": " + e, false;
    }
    v = std::move(g);
    return true;
}

Json FieldTraits<BulletHoleGroup>::toJson(const BulletHoleGroup& v) {
    Json o = Json::object();
    o["tag"] = v.tag;
    o["material"] = FieldTraits<MaterialRef>::toJson(v.material);
    // Null stands for "no physics material", which fromJson turns back into a cleared flag, so the
    // distinction survives a round trip.
    o["physicMaterial"] = v.hasPhysicMaterial ? FieldTraits<PhysicMaterial>::toJson(v.physicMaterial) : Json(nullptr);
    o["pool"] = writeField(v.pool);
    return o;
}

// Both groups end up referring to the same render material. The pool reference is the one member
// that goes through the copy context.
void FieldTraits<BulletHoleGroup>::copy(BulletHoleGroup& d, const BulletHoleGroup& s, CopyContext& ctx) {
    d.tag = s.tag;
    d.material = s.material;
    d.physicMaterial = s.physicMaterial;
    d.hasPhysicMaterial = s.hasPhysicMaterial;
    copyField(d.pool, s.pool, ctx);
}

KZ_REGISTER_COMPONENT(BulletHolePool);

}  // namespace kz
