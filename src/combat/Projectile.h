#pragma once
// A rocket: pushed once along its nose (or driven at a constant speed), a seeker homes on the
// nearest tagged object ahead of it, and it explodes on contact or when its lifetime is over.
// A direct hit sends "ChangeHealth2" with `damage` up from what it hit (enemies, asteroids, the
// ship and the Earth take it). A rocket hunting "Enemy" objects never touches the player ship's
// own shape ("PlayerCollider"), so it can leave from inside the ship.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/NamedEnum.h"

#include <string>
#include <vector>

namespace kz {

class Collider;

enum class ProjectileType : int { Standard = 0, Seeker = 1, ClusterBomb = 2 };
enum class DamageType : int { Direct = 0, Explosion = 1 };

inline std::span<const EnumName<ProjectileType>> enumNames(ProjectileType) {
    static constexpr EnumName<ProjectileType> n[] = {
        {ProjectileType::Standard, "Standard"}, {ProjectileType::Seeker, "Seeker"}, {ProjectileType::ClusterBomb, "ClusterBomb"}};
    return n;
}
inline std::span<const EnumName<DamageType>> enumNames(DamageType) {
    static constexpr EnumName<DamageType> n[] = {{DamageType::Direct, "Direct"}, {DamageType::Explosion, "Explosion"}};
    return n;
}

class Projectile : public Component {
public:
    ProjectileType projectileType = ProjectileType::Standard;
    DamageType damageType = DamageType::Direct;
    float damage = 0;
    float speed = 10;           // used only when initialForce is 0
    float initialForce = 1000;  // one push along the nose before the first frame
    float lifetime = 30;
    float seekRate = 1;
    std::string seekTag = "Enemy";
    Ref<GameObject> explosion;
    float targetListUpdateRate = 1;
    Ref<GameObject> clusterBomb;
    int clusterBombNum = 6;  // a cluster explosion makes clusterBombNum + 1 fragments
    Ref<Collider> collider;  // own shape; the first collider of the object when unset

    void MultiplyDamage(float amount) { damage *= amount; }
    void MultiplyInitialForce(float amount) { initialForce *= amount; }
    void UpdateEnemyList();
    void Explode(const Vec3& position);
    bool exploded() const { return exploded_; }
    float lifeTimer() const { return lifeTimer_; }
    const std::vector<Ref<GameObject>>& enemyList() const { return enemyList_; }

    void onCreate() override;
    void beforeFirstFrame() override;
    void eachPhysicsStep() override;
    void eachFrame() override;
    void onCollisionEnter(const Collision& collision) override;
    // Enemies and asteroids carry trigger shapes: touching one is a hit as well.
    void onTriggerEnter(Collider& other) override;

    static void reflect(TypeBuilder<Projectile>& t);

private:
    void hit(Collider* other, const Vec3& point);
    void seek(float dt);

    float lifeTimer_ = 0;
    float targetListUpdateTimer_ = 0;
    std::vector<Ref<GameObject>> enemyList_;
    Ref<Collider> playerCollider_;
    bool exploded_ = false;
};

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::ProjectileType);
KZ_NAMED_ENUM_FIELD(kz::DamageType);
