// The configurable weapon: rate of fire in full and semi-automatic mode, the warm-up charge
// passed on to a launched rocket, the AI's range test, the timed reload of an empty launcher on
// the "CooldownRoket" image, the beam's heat cycle and bounces, and an AI beam burning the
// player ship: its health, and the flare shown while it burns.
#include "CombatWorld.h"
#include "combat/Projectile.h"
#include "combat/ShowWhileBeaming.h"
#include "combat/Weapon.h"
#include "combat/WeaponHitsToHealth.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Image.h"

using namespace kz;

namespace {

// Hears "ChangeHealth" from rays and beams.
struct HitProbe : Component {
    std::vector<float> heard;
    void ChangeHealth(float amount) { heard.push_back(amount); }
    static void reflect(TypeBuilder<HitProbe>& t) { t.op("ChangeHealth", &HitProbe::ChangeHealth); }
};
KZ_REGISTER_COMPONENT(HitProbe);

class Weapons : public ::testing::Test, public test::CombatWorld {
protected:
    Weapons() { Input::reset(); }
    ~Weapons() override {
        Weapon::preshold = false;
        Input::reset();
    }
    // A projectile template that stays where it is made.
    GameObject& shotTemplate() {
        auto root = world().makeDetached("Shot");
        auto* p = root->addComponent<Projectile>();
        p->initialForce = 0;
        p->speed = 0;
        p->damage = 10;
        p->seekTag = "Nothing";
        return keep(std::move(root));
    }
    Weapon& weapon(WeaponType type, GameObject* projectile = nullptr) {
        GameObject& g = world().create("Gun");
        g.setActive(false);
        auto* w = g.addComponent<Weapon>();
        w->type = type;
        w->projectile = Ref(projectile);
        w->infiniteAmmo = true;
        w->recoil = false;
        w->showCrosshair = false;
        g.setActive(true);
        return *w;
    }
    std::size_t shots() { return named("Shot(Clone)").size(); }
    void clearShots() {
        for (GameObject* g : named("Shot(Clone)")) world().destroy(*g);
        frames(1);
    }
};

}  // namespace

TEST_F(Weapons, FullAutoFiresAtItsRateWhileHeldAndSemiAutoOncePerPress) {
    GameObject& shot = shotTemplate();
    struct Case {
        Auto mode;
        float rateOfFire;
        std::size_t expected;  // launches in one second held at 60 fps
    };
    for (const Case c : {Case{Auto::Full, 10, 10}, Case{Auto::Full, 4, 4}, Case{Auto::Full, 0, 60}, Case{Auto::Semi, 10, 1}}) {
        Weapon& w = weapon(WeaponType::Projectile, &shot);
        w.auto_ = c.mode;
        w.rateOfFire = c.rateOfFire;
        w.burstRate = 1000;
        frames(1);
        Weapon::preshold = true;
        frames(60);
        Weapon::preshold = false;
        const std::size_t fired = shots();
        if (c.mode == Auto::Full)
            EXPECT_NEAR(static_cast<double>(fired), static_cast<double>(c.expected), 1.0) << c.rateOfFire;
        else
            EXPECT_EQ(fired, c.expected);
        EXPECT_FLOAT_EQ(w.actualROF(), c.rateOfFire == 0 ? 0.01f : 1 / c.rateOfFire);
        clearShots();
        world().destroy(w.gameObject());
        frames(1);
    }
}

TEST_F(Weapons, TheWarmUpChargeScalesTheLaunchedRocketsForceOrDamage) {
    GameObject& shot = shotTemplate();
    shot.getComponent<Projectile>()->initialForce = 100;
    struct Case {
        bool multiplyForce, multiplyPower;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        Weapon& w = weapon(WeaponType::Projectile, &shot);
        w.warmup = true;
        w.multiplyForce = c.multiplyForce;
        w.multiplyPower = c.multiplyPower;
        w.initialForceMultiplier = 3;
        w.powerMultiplier = 2;
        frames(10);  // past the time between shots
        Weapon::preshold = true;
        frames(1);  // charges one frame's worth and launches it while held
        Weapon::preshold = false;
        ASSERT_EQ(shots(), 1u);
        const Projectile& p = *named("Shot(Clone)")[0]->getComponent<Projectile>();
        const float heat = 1.f / 60;
        EXPECT_NEAR(p.initialForce, c.multiplyForce ? 100 * heat * 3 : 100, 1e-3f);
        EXPECT_NEAR(p.damage, c.multiplyPower ? 10 * heat * 2 : 10, 1e-4f);
        EXPECT_FLOAT_EQ(w.heat(), 0) << "the charge went with the rocket";
        clearShots();
        world().destroy(w.gameObject());
        frames(1);
    }
}

TEST_F(Weapons, TheAiFiresOnlyWithBothSwitchesAndATargetWithinRange) {
    GameObject& shot = shotTemplate();
    struct Case {
        bool atesBool, aiBool;
        float distance;
        bool fires;
    };
    for (const Case c : {Case{true, true, 40, true}, Case{true, true, 60, false}, Case{false, true, 40, false},
                         Case{true, false, 40, false}}) {
        GameObject& target = ship({0, 0, c.distance});
        Weapon& w = weapon(WeaponType::Projectile, &shot);
        w.playerWeapon = false;
        w.AI_AtesBool = c.atesBool;
        w.AI_BOOL = c.aiBool;
        w.HedefTag = "Player";
        w.rangeEnemy = 50;
        w.rateOfFire = 2;
        seconds(1);
        if (c.fires)
            EXPECT_NEAR(static_cast<double>(shots()), 2.0, 1.0) << c.distance;
        else
            EXPECT_EQ(shots(), 0u) << c.distance << " " << c.atesBool << c.aiBool;
        clearShots();
        world().destroy(w.gameObject());
        world().destroy(target);
        frames(1);
    }
}

TEST_F(Weapons, AnEmptyLauncherReloadsAfterFiveSecondsOnTheCooldownImage) {
    GameObject& shot = shotTemplate();
    for (const bool withImage : {true, false}) {
        Image* fill = nullptr;
        if (withImage) {
            GameObject& cd = world().create("CooldownRoket");
            fill = cd.addComponent<Image>();
            fill->setFillAmount(0);
        }
        Weapon& w = weapon(WeaponType::Projectile, &shot);
        w.infiniteAmmo = false;
        w.ammoCapacity = 2;
        w.rateOfFire = 10;
        frames(1);
        Weapon::preshold = true;
        seconds(0.5);
        Weapon::preshold = false;
        EXPECT_EQ(shots(), 2u) << "two rockets, then dry";
        EXPECT_EQ(w.currentAmmo(), 0);
        seconds(2.5);
        if (fill) {
            EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.12f) << "falls from 1 to 0 over 5 s";
            seconds(2.6);
            EXPECT_EQ(w.currentAmmo(), 2) << "reloaded";
            world().destroy(fill->gameObject());
        } else {
            seconds(10);
            EXPECT_EQ(w.currentAmmo(), 0) << "never reloads without the cooldown image";
        }
        clearShots();
        world().destroy(w.gameObject());
        frames(1);
    }
}

TEST_F(Weapons, ABeamHeatsUpOverheatsAndFiresAgainOnceCooledToHalf) {
    Weapon& w = weapon(WeaponType::Beam);
    w.playerWeapon = false;
    w.AI_AtesBool = w.AI_BOOL = true;
    w.HedefTag = "Player";
    GameObject& target = ship({0, 0, 30});
    (void)target;
    // Fires from cold for about its maximum heat (1 s), then is blocked.
    int firing = 0;
    for (int i = 0; i < 60 * 3 && !w.coolingDown(); ++i) {
        frames(1);
        if (w.beamObject()) ++firing;
    }
    EXPECT_NEAR(firing / 60.0, 1.0, 0.1);
    EXPECT_TRUE(w.coolingDown());
    frames(1);
    EXPECT_EQ(w.beamObject(), nullptr) << "no line while overheated";
    // Blocked until the heat is down to half: it cools twice a frame (the trigger's stop and
    // the frame's), so about a quarter of a second.
    int blocked = 1;
    while (!w.beamObject() && blocked < 200) {
        frames(1);
        ++blocked;
    }
    EXPECT_NEAR(blocked / 60.0, 0.25, 0.07);
    EXPECT_LE(w.beamHeat(), 0.55f);

    // An endless beam never heats up.
    w.infiniteBeam = true;
    const float held = w.beamHeat();
    seconds(2);
    EXPECT_FLOAT_EQ(w.beamHeat(), held);
    EXPECT_NE(w.beamObject(), nullptr);
    EXPECT_EQ(w.heatLabel(), "Heat: " + std::to_string(static_cast<int>(held * 100)) + "/100");
}

TEST_F(Weapons, ABeamBouncesBetweenMirrorsUpToMaxReflectionsAndDamagesEveryHit) {
    // Two walls facing each other across x = ±10; the beam starts at the origin aimed at +x.
    auto wall = [&](float x) -> GameObject& {
        GameObject& g = world().create("Wall");
        g.transform().setPosition({x, 0, 0});
        g.addComponent<BoxCollider>()->setSize({1, 20, 20});
        g.addComponent<HitProbe>();
        return g;
    };
    GameObject& right = wall(10.5f);
    GameObject& left = wall(-10.5f);
    struct Case {
        bool reflect;
        int maxReflections;
        std::size_t points;
    };
    for (const Case c : {Case{true, 5, 6}, Case{true, 1, 2}, Case{false, 5, 2}}) {
        Weapon& w = weapon(WeaponType::Beam);
        w.transform().setRotation(angleAxis(90, {0, 1, 0}));  // +Z turned to +X
        w.playerWeapon = false;
        w.AI_AtesBool = w.AI_BOOL = true;
        w.HedefTag = "Player";
        w.reflect_ = c.reflect;
        w.maxReflections = c.maxReflections;
        w.makeMuzzleEffects = w.makeHitEffects = false;
        GameObject& target = ship({0, 0, 30});
        frames(10);  // the AI fires once its time between shots has passed, then every frame
        right.getComponent<HitProbe>()->heard.clear();
        left.getComponent<HitProbe>()->heard.clear();
        frames(1);
        ASSERT_NE(w.beamObject(), nullptr);
        const LineRenderer& line = *w.beamObject()->getComponent<LineRenderer>();
        ASSERT_EQ(line.positions.size(), c.points) << c.reflect << " " << c.maxReflections;
        EXPECT_NEAR(line.positions[1].x, 10, 1e-3f);
        if (c.points > 2) EXPECT_NEAR(line.positions[2].x, -10, 1e-3f) << "bounced back";
        const std::size_t hits = c.points - 1;
        EXPECT_EQ(right.getComponent<HitProbe>()->heard.size() + left.getComponent<HitProbe>()->heard.size(), hits);
        EXPECT_FLOAT_EQ(right.getComponent<HitProbe>()->heard.at(0), -w.beamPower);
        world().destroy(w.gameObject());
        world().destroy(target);
        frames(1);
    }
    // Nothing in the way: one segment `range` long.
    world().destroy(right);
    world().destroy(left);
    Weapon& w = weapon(WeaponType::Beam);
    w.playerWeapon = false;
    w.AI_AtesBool = w.AI_BOOL = true;
    w.HedefTag = "Player";
    w.range = 250;
    ship({0, 100, 0});
    frames(10);
    ASSERT_NE(w.beamObject(), nullptr);
    const LineRenderer& line = *w.beamObject()->getComponent<LineRenderer>();
    ASSERT_EQ(line.positions.size(), 2u);
    EXPECT_NEAR(glm::distance(line.positions[0], line.positions[1]), 250, 1e-2f);
}

// A turret's laser on the player ship: every frame of contact costs beamPower, handed to the
// health in pulses at most `interval` apart (its hit sound and flash would otherwise restart
// every frame); the flare shows exactly while the beam burns; a ship out of reach is left alone.
TEST_F(Weapons, AnAIBeamBurnsTheShipInPulsesAndItsFlareShowsWhileItBurns) {
    struct Case {
        float interval;
        float reach;  // rangeEnemy: the ship sits 30 away
        bool burns;
    };
    for (const Case c : {Case{0.25f, 100, true}, Case{0.5f, 100, true}, Case{0.25f, 20, false}}) {
        SCOPED_TRACE(c.interval);
        Weapon& w = weapon(WeaponType::Beam);
        w.gameObject().setActive(false);
        w.playerWeapon = false;
        w.AI_AtesBool = w.AI_BOOL = true;
        w.HedefTag = "Player";
        w.rangeEnemy = c.reach;
        w.beamPower = 0.5f;
        w.infiniteBeam = true;
        GameObject& flare = world().create("Flare", &w.transform());
        auto* glow = w.gameObject().addComponent<ShowWhileBeaming>();
        glow->glow = Ref(&flare);
        w.gameObject().setActive(true);
        GameObject& target = ship({0, 0, 30});
        auto* link = target.addComponent<WeaponHitsToHealth>();
        link->interval = c.interval;
        PlayerHealth& health = *target.getComponent<PlayerHealth>();

        int contact = 0, changes = 0;
        float last = health.currentHealth;
        for (int f = 0; f < 120; ++f) {
            frames(1);
            if (w.beamObject()) ++contact;
            EXPECT_EQ(flare.activeSelf(), w.beamObject() != nullptr) << "frame " << f;
            if (health.currentHealth != last) ++changes;
            last = health.currentHealth;
        }
        if (!c.burns) {
            EXPECT_EQ(contact, 0);
            EXPECT_EQ(health.currentHealth, 100);
        } else {
            EXPECT_GT(contact, 100);
            EXPECT_NEAR(100 - health.currentHealth + link->pending(), contact * w.beamPower, 1e-3f)
                << "every frame of contact counts";
            EXPECT_LE(changes, static_cast<int>(2 / c.interval) + 1) << "at most one hand-over per interval";
            EXPECT_GE(changes, static_cast<int>(2 / c.interval) - 2);
        }
        world().destroy(w.gameObject());
        world().destroy(target);
        frames(1);
    }
}

// While the game stands still (time scale 0: pause, a result window, an ad) frames run on; a
// beam is still drawn then, but burns nothing until game time passes again.
TEST_F(Weapons, ABeamBurnsNothingWhileTheGameStandsStill) {
    Weapon& w = weapon(WeaponType::Beam);
    w.playerWeapon = false;
    w.AI_AtesBool = w.AI_BOOL = true;
    w.HedefTag = "Player";
    w.infiniteBeam = true;
    GameObject& target = ship({0, 0, 30});
    auto* probe = target.addComponent<HitProbe>();
    frames(10);  // the AI fires once its time between shots has passed
    ASSERT_FALSE(probe->heard.empty()) << "it burns while time passes";
    struct Case {
        float timeScale;
        bool burns;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{0.25f, true}}) {
        engine.time().timeScale = c.timeScale;
        probe->heard.clear();
        frames(30);
        EXPECT_NE(w.beamObject(), nullptr) << c.timeScale;
        EXPECT_EQ(probe->heard.size(), c.burns ? 30u : 0u) << c.timeScale;
    }
    engine.time().timeScale = 1;
}
