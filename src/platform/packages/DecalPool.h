#pragma once
// The hole-decal pool: a fixed number of decals (copies of a decal template, or small dark
// scorch quads when no template is given) placed one after the other where shots hit; when all
// are in use the oldest is taken up again. Weapons find a pool on a named scene object and ask
// it to place a decal at a hit point, rotated from the world up axis to the surface normal — a
// decal lies in its own XZ plane, facing its own +Y. The decals are root objects of the scene
// (a pool's own scale or motion does not carry over to them); they go with the pool.
//
//   {"name": "HolesMetal", "components": [{"type": "BulletHolePool",
//       "fields": {"poolSize": 30, "decalTemplate": "@PackageBulletHole"}}]}
//
// A hole-decal group (BulletHoleGroup, a record for weapons' lists) ties a surface — a tag, a
// render material, a physics material — to a pool.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/render/Material.h"

#include <string_view>
#include <vector>

namespace kz {

class BulletHolePool : public Component {
public:
    int poolSize = 20;
    Ref<GameObject> decalTemplate;  // null: the built-in scorch quad
    float decalSize = 0.3f;         // of the built-in quad, world units
    float surfaceOffset = 0.01f;    // lifted off the surface along the normal, against flicker

    // Puts the next decal of the pool at position with rotation (its +Y along the normal) and
    // shows it; the oldest one is moved when all are in use. Returns the decal.
    GameObject* place(const Vec3& position, const Quat& rotation);
    GameObject* PlaceBulletHole(const Vec3& position, const Quat& rotation) { return place(position, rotation); }
    // Hides every decal; the next place starts with the first again.
    void clear();

    // The pool's decals, in placing order (built on first use).
    const std::vector<Ref<GameObject>>& decals();
    int nextIndex() const { return next_; }

    // The pool on the scene object of that name, or null.
    static BulletHolePool* find(std::string_view objectName);

    void beforeFirstFrame() override;
    void onDestroy() override;

    static void reflect(TypeBuilder<BulletHolePool>& t);

private:
    void build();
    GameObject& makeDefaultDecal(int index);

    std::vector<Ref<GameObject>> decals_;
    int next_ = 0;
    bool built_ = false;
};

// A hole-decal group: a surface and the pool its decals come from. Scene data:
//   {"tag": "Metal", "material": "materials/Hull.json", "physicMaterial": {"name": "Steel"},
//    "pool": "#holesMetal"}
// (every key optional; without "physicMaterial" the group matches no physics material).
struct BulletHoleGroup {
    std::string tag;
    MaterialRef material;
    PhysicMaterial physicMaterial;
    bool hasPhysicMaterial = false;
    Ref<BulletHolePool> pool;
};

template <>
struct FieldTraits<BulletHoleGroup> {
    static const char* kind() { return "hole-decal group"; }
    static bool fromJson(BulletHoleGroup& v, const Json& j, LoadContext& ctx, std::string& e);
    static Json toJson(const BulletHoleGroup& v);
    static void copy(BulletHoleGroup& d, const BulletHoleGroup& s, CopyContext& ctx);
};
KZ_FIELD_TYPE(BulletHoleGroup);

}  // namespace kz
