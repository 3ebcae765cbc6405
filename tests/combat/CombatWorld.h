#pragma once
// A small world for the enemy and gun tests: an engine with physics, the layer names of the
// game, and builders for the pieces the components look for (the Earth, the player ship, an
// enemy, a camera with a HUD crosshair).
#include "combat/EnemyAttack.h"
#include "combat/EnemyMovement.h"
#include "combat/HealthAstroid.h"
#include "combat/PlayerHealth.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kz::test {

class CombatWorld {
public:
    CombatWorld() {
        std::string err;
        EXPECT_TRUE(Layers::set({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Shootable",
                                 "Player", "PlayerCollider", "Enemy", "Pickup", "Effects"},
                                err))
            << err;
        engine.addSystem(&physics);
    }
    ~CombatWorld() {
        engine.world().destroyAll();
        engine.removeSystem(&physics);
    }
    CombatWorld(const CombatWorld&) = delete;
    CombatWorld& operator=(const CombatWorld&) = delete;

    World& world() { return engine.world(); }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    void seconds(double s, double dt = 1.0 / 60.0) { frames(static_cast<int>(s / dt + 0.5), dt); }

    // A static sphere tagged "Dunya" with the Earth's health (radius 0: no shape at all).
    GameObject& earth(float radius = 30, float health = 100) {
        GameObject& e = world().create("Earth");
        e.setTag("Dunya");
        if (radius > 0) e.addComponent<SphereCollider>()->setRadius(radius);
        auto* h = e.addComponent<PlayerHealth>();
        h->dunya = true;
        h->startingHealth = 100;
        h->currentHealth = health;
        return e;
    }

    // The player ship: tagged "Player", a kinematic body with a sphere, and its health.
    GameObject& ship(const Vec3& at, float health = 100) {
        GameObject& s = world().create("Ship");
        s.setTag("Player");
        s.transform().setPosition(at);
        auto* body = s.addComponent<Rigidbody>();
        body->setKinematic(true);
        body->setUseGravity(false);
        s.addComponent<SphereCollider>()->setRadius(1);
        auto* h = s.addComponent<PlayerHealth>();
        h->currentHealth = health;
        return s;
    }

    // A dormant template (copied, never run), as content/templates would give.
    GameObject& keep(std::unique_ptr<GameObject> root, std::vector<std::unique_ptr<GameObject>> rest = {}) {
        const std::string name = root->name();
        rest.insert(rest.begin(), std::move(root));
        return world().keepTemplate(std::move(rest), name);
    }

    // An explosion template: a sound source and a particle effect that wait to be played.
    GameObject& explosionTemplate(const std::string& name = "Boom") {
        auto root = world().makeDetached(name);
        root->transform().setLocalEulerAngles({0, 90, 0});
        auto* sound = root->addComponent<AudioSource>();
        sound->playOnAwake = false;
        sound->clip = AudioClip::fromSamples("boom", 1, 100, std::vector<std::int16_t>(100, 0));  // 1 s
        auto* fx = root->addComponent<ParticleSystem>();
        fx->playOnAwake = false;
        fx->loop = false;
        return keep(std::move(root));
    }

    // A Mission 1 enemy: tagged "Enemy" on "Shootable", a trigger sphere, health, movement and
    // attack, and a "HitParticles" child.
    GameObject& enemy(const Vec3& at, float health = 100, GameObject* boom = nullptr) {
        GameObject& e = world().create("Enemy");
        e.setTag("Enemy");
        e.setLayer(*Layers::index("Shootable"));
        e.transform().setPosition(at);
        auto* shape = e.addComponent<SphereCollider>();
        shape->setTrigger(true);
        shape->setRadius(2);
        GameObject& hit = world().create("HitParticles", &e.transform());
        auto* fx = hit.addComponent<ParticleSystem>();
        fx->playOnAwake = false;
        fx->loop = false;
        fx->stop(true, ParticleStopBehavior::StopEmittingAndClear);  // it started as it was added
        auto* h = e.addComponent<HealthAstroid>();
        h->startingHealth = h->maxHealth = health;
        h->explosion = Ref(boom);
        e.addComponent<EnemyMovement>();
        e.addComponent<EnemyAttack>()->explode = Ref(boom);
        return e;
    }

    // Live objects with this name, in creation order.
    std::vector<GameObject*> named(const std::string& name) {
        std::vector<GameObject*> out;
        for (GameObject* g : world().objects())
            if (g->alive() && !g->destroying() && g->name() == name) out.push_back(g);
        return out;
    }

    Engine engine;
    PhysicsSystem physics{engine};
};

}  // namespace kz::test
