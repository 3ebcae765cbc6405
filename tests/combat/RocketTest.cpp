// Rockets and blasts: a rocket's flight, homing, hits and lifetime, the exemption of the ship it
// leaves from, the cluster's fragments, and the push and damage of a blast, bounded at its centre.
#include "CombatWorld.h"
#include "combat/ClusterFragment.h"
#include "combat/Explosion.h"
#include "combat/Projectile.h"
#include "platform/core/Messages.h"
#include "platform/packages/BezierPath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <functional>

using namespace kz;

namespace {

// Hears the blast's "Damage" message.
struct DamageProbe : Component {
    std::vector<float> heard;
    void Damage(float amount) { heard.push_back(amount); }
    static void reflect(TypeBuilder<DamageProbe>& t) { t.op("Damage", &DamageProbe::Damage); }
};
KZ_REGISTER_COMPONENT(DamageProbe);

class Rockets : public ::testing::Test, public test::CombatWorld {
protected:
    // A rocket at `at` looking along `dir`: a body without gravity, a small sphere, a Projectile.
    // It is created inactive and woken once set up, as a copied template would be.
    Projectile& rocket(const Vec3& at, const Vec3& dir = {0, 0, 1}, ProjectileType type = ProjectileType::Standard,
                       GameObject* boom = nullptr, const std::string& seekTag = "Enemy") {
        GameObject& r = world().create("Rocket");
        r.setActive(false);
        r.transform().setPosition(at);
        r.transform().setRotation(lookRotation(glm::normalize(dir)));
        auto* body = r.addComponent<Rigidbody>();
        body->setUseGravity(false);
        r.addComponent<SphereCollider>()->setRadius(0.5f);
        auto* p = r.addComponent<Projectile>();
        p->projectileType = type;
        p->explosion = Ref(boom);
        p->seekTag = seekTag;
        r.setActive(true);
        return *p;
    }
    // An explosion template that only marks where it went off.
    GameObject& blastTemplate(float radius = 10, float force = 5) {
        auto root = world().makeDetached("Blast");
        auto* e = root->addComponent<Explosion>();
        e->explosionRadius = radius;
        e->explosionForce = force;
        return keep(std::move(root));
    }
    GameObject& body(const Vec3& at, const std::string& name = "Crate") {
        GameObject& g = world().create(name);
        g.transform().setPosition(at);
        auto* b = g.addComponent<Rigidbody>();
        b->setUseGravity(false);
        g.addComponent<SphereCollider>()->setRadius(1);
        return g;
    }
};

}  // namespace

TEST_F(Rockets, AStandardRocketPushedOnceFliesOnAndExplodesOnContactOrAtTheEndOfItsLifetime) {
    GameObject& boom = blastTemplate();
    // Contact: a pushed rocket reaches an enemy 40 units ahead and hits it for its damage.
    {
        GameObject& e = enemy({0, 0, 40}, 100);
        Projectile& p = rocket({0, 0, 0}, {0, 0, 1}, ProjectileType::Standard, &boom);
        p.damage = 25;
        p.initialForce = 3000;  // one push: 3000 N over one 0.02 s step on 1 kg is 60 units a second
        GameObject& r = p.gameObject();
        frames(3);
        ASSERT_FALSE(r.destroying());
        const float v1 = glm::length(r.getComponent<Rigidbody>()->velocity());
        EXPECT_GT(v1, 30.f);
        frames(3);
        EXPECT_NEAR(glm::length(r.getComponent<Rigidbody>()->velocity()), v1, 1e-3f) << "pushed once, then left alone";
        seconds(1.5);
        EXPECT_TRUE(named("Rocket").empty()) << "it exploded on the enemy";
        EXPECT_EQ(named("Blast(Clone)").size(), 1u);
        EXPECT_FLOAT_EQ(e.getComponent<HealthAstroid>()->currentHealth, 75);
        for (GameObject* g : named("Blast(Clone)")) world().destroy(*g);
        world().destroy(e);
        frames(1);
    }
    // Lifetime: nothing in the way, it bursts by itself where it is after `lifetime` seconds.
    {
        Projectile& p = rocket({0, 100, 0}, {1, 0, 0}, ProjectileType::Standard, &boom);
        p.initialForce = 0;
        p.speed = 10;
        p.lifetime = 0.5f;
        seconds(0.45);
        EXPECT_EQ(named("Rocket").size(), 1u);
        const Vec3 flown = named("Rocket")[0]->transform().position();
        EXPECT_NEAR(flown.x, 4.5f, 0.4f) << "driven at exactly `speed` along its nose";
        EXPECT_NEAR(flown.y, 100, 1e-3f);
        seconds(0.1);
        EXPECT_TRUE(named("Rocket").empty());
        ASSERT_EQ(named("Blast(Clone)").size(), 1u);
        EXPECT_NEAR(named("Blast(Clone)")[0]->transform().position().x, 5, 0.5f);
    }
}

TEST_F(Rockets, ASeekerTurnsTowardTheNearestTaggedObjectInFrontAndIgnoresThoseBehind) {
    GameObject& ahead = enemy({30, 0, 60});
    GameObject& behind = enemy({0, 5, -8});  // much nearer, but behind
    (void)behind;
    Projectile& p = rocket({0, 0, 0}, {0, 0, 1}, ProjectileType::Seeker);
    p.initialForce = 0;
    p.speed = 20;
    p.seekRate = 2;
    seconds(1);
    const Vec3 fwd = p.transform().forward();
    const Vec3 toAhead = glm::normalize(ahead.transform().position() - p.transform().position());
    EXPECT_GT(glm::dot(fwd, toAhead), 0.97f) << "it homes on the one ahead";
    EXPECT_GT(fwd.z, 0.f) << "it never turns back toward the one behind";

    // With nothing tagged at all it keeps its course (it looks at a point far along its nose).
    Projectile& lone = rocket({500, 0, 0}, {0, 0, 1}, ProjectileType::Seeker, nullptr, "Nothing");
    lone.initialForce = 0;
    seconds(0.5);
    EXPECT_GT(lone.transform().forward().z, 0.9999f);
}

TEST_F(Rockets, ADirectHitReachesEnemiesAsteroidsTheShipAndTheEarthWithTheMultipliedDamage) {
    struct Case {
        const char* what;
        float damage, multiplier;
        DamageType damageType;
        float expectedLoss;
    };
    for (const Case c : {Case{"enemy", 10, 3, DamageType::Direct, 30}, Case{"asteroid", 10, 2, DamageType::Direct, 20},
                         Case{"ship", 10, 1.5f, DamageType::Direct, 15}, Case{"earth", 10, 4, DamageType::Direct, 40},
                         Case{"enemy", 10, 3, DamageType::Explosion, 0}}) {
        const Vec3 at{0, 0, 30};
        GameObject* target = nullptr;
        std::function<float()> health;
        const std::string what = c.what;
        if (what == "enemy" || what == "asteroid") {
            target = &enemy(at, 100);
            if (what == "asteroid") target->setTag("Astreoid");
            auto* h = target->getComponent<HealthAstroid>();
            health = [h] { return h->currentHealth; };
        } else if (what == "ship") {
            target = &ship(at, 100);
            auto* h = target->getComponent<PlayerHealth>();
            health = [h] { return h->currentHealth; };
        } else {
            target = &earth(5, 100);
            target->transform().setPosition(at);
            auto* h = target->getComponent<PlayerHealth>();
            health = [h] { return h->currentHealth; };
        }
        // Not hunting "Enemy": the ship is a target here.
        Projectile& p = rocket({0, 0, 0}, {0, 0, 1}, ProjectileType::Standard, nullptr, "Asteroid");
        p.damage = c.damage;
        p.damageType = c.damageType;
        p.initialForce = 0;
        p.speed = 40;
        sendMessage(p.gameObject(), "MultiplyDamage", c.multiplier);
        seconds(1.2);
        EXPECT_TRUE(named("Rocket").empty()) << what;
        EXPECT_FLOAT_EQ(100 - health(), c.expectedLoss) << what << " damage type " << static_cast<int>(c.damageType);
        world().destroy(*target);
        frames(1);
    }
}

TEST_F(Rockets, APlayerRocketSeekingEnemiesPassesThroughTheShipOwnShape) {
    for (const char* tag : {"Asteroid", "Enemy"}) {
        // The ship's hull shape is the one tagged "PlayerCollider"; the rocket flies straight at it.
        GameObject& s = ship({0, 0, 20}, 100);
        s.setTag("PlayerCollider");
        s.getComponent<SphereCollider>()->setRadius(1);
        Projectile& p = rocket({0, 0, 0}, {0, 0, 1}, ProjectileType::Standard, nullptr, tag);
        p.damage = 10;
        p.initialForce = 0;
        p.speed = 30;
        seconds(1.2);
        const bool exempt = std::string(tag) == "Enemy";
        EXPECT_EQ(named("Rocket").size(), exempt ? 1u : 0u) << tag;
        if (exempt) EXPECT_GT(named("Rocket")[0]->transform().position().z, 30.f) << "it flew on through";
        EXPECT_FLOAT_EQ(s.getComponent<PlayerHealth>()->currentHealth, exempt ? 100 : 90) << tag;
        for (GameObject* g : named("Rocket")) world().destroy(*g);
        world().destroy(s);
        frames(1);
    }
}

TEST_F(Rockets, AClusterRocketScattersClusterBombNumPlusOneFragmentsThatBurstOnContact) {
    GameObject& small = blastTemplate(3, 1);
    auto fragmentRoot = world().makeDetached("Fragment");
    auto* fb = fragmentRoot->addComponent<Rigidbody>();
    fb->setKinematic(true);
    fragmentRoot->addComponent<SphereCollider>()->setRadius(0.3f);
    auto* frag = fragmentRoot->addComponent<ClusterFragment>();
    frag->speed = 30;
    frag->explosion = Ref(&small);
    GameObject& fragment = keep(std::move(fragmentRoot));

    for (const int num : {6, 0, -1}) {
        Projectile& p = rocket({0, 0, 0}, {0, 0, 1}, ProjectileType::ClusterBomb);
        p.clusterBomb = Ref(&fragment);
        p.clusterBombNum = num;
        p.initialForce = 0;
        p.lifetime = 0.1f;
        seconds(0.2);
        EXPECT_EQ(named("Fragment(Clone)").size(), static_cast<std::size_t>(std::max(0, num + 1))) << num;
        for (GameObject* g : named("Fragment(Clone)")) world().destroy(*g);
        frames(1);
    }
    // A fragment flies straight from where it turned, and bursts on the first other thing.
    // It meets enemies' trigger shapes: one round it, wherever it turns.
    GameObject& wall = world().create("Wall");
    auto* shell = wall.addComponent<SphereCollider>();
    shell->setRadius(20);
    shell->setTrigger(true);
    world().instantiate(fragment, {0, 0, 0}, Quat(1, 0, 0, 0));
    seconds(0.5);
    EXPECT_TRUE(named("Fragment(Clone)").empty());
    EXPECT_GE(named("Blast(Clone)").size(), 1u);
}

TEST_F(Rockets, AnExplosionPushesBodiesInItsRadiusOneFrameAfterItAppearsAndStaysFiniteAtItsCentre) {
    GameObject& near = body({5, 0, 0});
    GameObject& far = body({40, 0, 0}, "Far");
    GameObject& centre = body({0, 0, 0}, "Centre");
    auto* probe = near.addComponent<DamageProbe>();
    auto* centreProbe = centre.addComponent<DamageProbe>();
    GameObject& boom = blastTemplate(10, 50);
    boom.getComponent<Explosion>()->shooterAISupport = true;
    boom.getComponent<Explosion>()->damage = 10;
    world().instantiate(boom, {0, 0, 0}, Quat(1, 0, 0, 0));
    frames(1);
    EXPECT_FLOAT_EQ(glm::length(near.getComponent<Rigidbody>()->velocity()), 0) << "not in the frame it appears";
    EXPECT_TRUE(probe->heard.empty());
    frames(2);
    const Vec3 v = near.getComponent<Rigidbody>()->velocity();
    EXPECT_GT(v.x, 0.f) << "pushed away from the blast";
    EXPECT_FLOAT_EQ(glm::length(far.getComponent<Rigidbody>()->velocity()), 0) << "out of the radius";
    EXPECT_TRUE(isFinite(centre.getComponent<Rigidbody>()->velocity()));
    EXPECT_TRUE(isFinite(centre.transform().position()));
    ASSERT_EQ(probe->heard.size(), 1u);
    EXPECT_NEAR(probe->heard[0], 10.f / 5, 1e-4f) << "damage × 1 / distance";
    ASSERT_EQ(centreProbe->heard.size(), 1u);
    EXPECT_FLOAT_EQ(centreProbe->heard[0], 10) << "a shape at the centre takes the damage of the nearest distance";
    EXPECT_EQ(far.getComponent<DamageProbe>(), nullptr);

    // The bounds themselves: no infinity for a shape at the centre, nor for a violence of 0.
    Explosion& e = *boom.getComponent<Explosion>();
    for (float d : {0.f, 1e-6f, 0.5f}) {
        EXPECT_FLOAT_EQ(e.damageAt(d), e.damage) << d;
        EXPECT_TRUE(std::isfinite(e.shakeAt(d))) << d;
    }
    EXPECT_FLOAT_EQ(e.damageAt(4), e.damage / 4);
    EXPECT_FLOAT_EQ(e.shakeAt(4), 1 / (4 * e.cameraShakeViolence));
    e.cameraShakeViolence = 0;
    EXPECT_TRUE(std::isfinite(e.shakeAt(0)));
}
