// The player's laser: fire rate and effects, heat and its read-out, the overheat lock-out, and
// the target lock through the crosshair; the hold-to-fire button and the projectile.
#include "CombatWorld.h"
#include "combat/PlayerShooting.h"
#include "combat/autoLazer.h"
#include "combat/bullet.h"
#include "platform/core/Messages.h"
#include "flight/PlayerFlightControl.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/CaseName.h"

using namespace kz;
using kz::test::CombatWorld;

namespace {

constexpr double kFrame = 1.0 / 64;  // exact in binary, so heat sums come out exact
const Color kRed{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};

AudioClipRef secondsOfSilence(float s) {
    return AudioClip::fromSamples("silence", 1, 1000, std::vector<std::int16_t>(static_cast<size_t>(s * 1000), 0));
}

// A camera at the origin looking along +Z, the HUD of the gun on a canvas, and the gun a little
// below the camera, pointing the same way.
class GunRig : public ::testing::Test {
protected:
    GunRig() {
        GameObject& cam = world().create("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();

        GameObject& hud = world().create("HUD");
        canvas = hud.addComponent<Canvas>();
        cross = &uiChild(hud, "Crosshair");
        cross->addComponent<Image>();
        lock = &uiChild(hud, "Lock");
        lock->setActive(false);
        temp = uiChild(hud, "Temp").addComponent<Text>();
        overheat = &uiChild(hud, "OverHeat");
        alarm = overheat->addComponent<AudioSource>();
        alarm->playOnAwake = false;
        alarm->clip = secondsOfSilence(1);
        overheat->setActive(false);
        ohText = uiChild(hud, "OverheatText").addComponent<Text>();
        ohText->color = kRed;
        cooldown = uiChild(hud, "Cooldown").addComponent<Image>();
        cooldown->type = ImageType::Filled;
        cooldown->setFillAmount(0);
        GameObject& fire = uiChild(hud, "Fire");
        fire.addComponent<Image>();
        button = fire.addComponent<Button>();

        GameObject& flight = world().create("Flight");
        flight.setActive(false);
        pfc = flight.addComponent<PlayerFlightControl>();
        pfc->setEnabled(false);  // only its lock flag is of interest here
        flight.setActive(true);

        // Fields first, then the gun comes to life (its creation reads them).
        GameObject& g = world().create("Gun");
        g.setActive(false);
        g.transform().setPosition({0, -1, 5});
        line = g.addComponent<LineRenderer>();
        line->setPositionCount(2);
        line->setEnabled(false);
        light = g.addComponent<Light>();
        light->setEnabled(false);
        g.addComponent<AudioSource>()->clip = secondsOfSilence(0.2f);
        g.addComponent<ParticleSystem>()->playOnAwake = false;
        GameObject& muzzle = world().create("Muzzle", &g.transform());
        muzzle.transform().setLocalPosition({0, 0, 1});
        gun = g.addComponent<PlayerShooting>();
        gun->lazer = Ref(button);
        gun->nisangah = Ref(cross);
        gun->kilit_text = Ref(lock);
        gun->firePoint = Ref(&muzzle);
        gun->cooldownObj = Ref(&cooldown->gameObject());
        gun->OverHeat = Ref(overheat);
        gun->TempText = Ref(&temp->gameObject());
        gun->oh_text = Ref(&ohText->gameObject());
        gun->PFC = Ref(pfc);
        gun->canvas = Ref(canvas);
        g.setActive(true);
    }

    World& world() { return w.world(); }
    GameObject& uiChild(GameObject& parent, const std::string& name) {
        GameObject& c = world().create(name, &parent.transform());
        c.addComponent<RectTransform>()->sizeDelta = {64, 64};
        return c;
    }

    // A shootable target on the "Shootable" layer; tagged "Enemy" when it should be locked.
    HealthAstroid& target(const Vec3& at, const char* tag = "Enemy") {
        GameObject& t = world().create("Target");
        t.setTag(tag);
        t.setLayer(*Layers::index("Shootable"));
        t.transform().setPosition(at);
        auto* shape = t.addComponent<SphereCollider>();
        shape->setTrigger(true);
        shape->setRadius(2);
        auto* h = t.addComponent<HealthAstroid>();
        h->startingHealth = h->maxHealth = 1e6f;
        return *h;
    }

    Vec2 crosshairAt() const { return cross->getComponent<RectTransform>()->anchoredPosition(); }
    Color crosshairColor() const { return cross->getComponent<Image>()->color; }
    int shotsAt(const HealthAstroid& h) const { return static_cast<int>(std::lround((1e6f - h.currentHealth) / 20)); }

    // Long enough for the gun to allow a shot, one tap of the fire button, one frame.
    void tap() {
        w.frames(10, kFrame);
        button->press();
        w.frames(1, kFrame);
    }

    CombatWorld w;
    Canvas* canvas = nullptr;
    GameObject* cross = nullptr;
    GameObject* lock = nullptr;
    Text* temp = nullptr;
    GameObject* overheat = nullptr;
    AudioSource* alarm = nullptr;
    Text* ohText = nullptr;
    Image* cooldown = nullptr;
    Button* button = nullptr;
    PlayerFlightControl* pfc = nullptr;
    LineRenderer* line = nullptr;
    Light* light = nullptr;
    PlayerShooting* gun = nullptr;
};

TEST_F(GunRig, HeldFireShootsAtMostOncePerIntervalAndTheBeamShowsBriefly) {
    HealthAstroid& t = target({0, 0, 60});
    w.frames(1);
    PlayerShooting::preshold = true;
    std::vector<int> shotFrames;
    int previous = 0;
    for (int f = 1; f <= 300; ++f) {
        w.frames(1);
        const int shots = shotsAt(t);
        if (shots != previous) {
            EXPECT_EQ(shots, previous + 1) << "two shots in one frame";
            shotFrames.push_back(f);
            previous = shots;
        }
    }
    ASSERT_GE(shotFrames.size(), 25u);
    for (size_t i = 1; i < shotFrames.size(); ++i) {
        const int gap = shotFrames[i] - shotFrames[i - 1];
        EXPECT_GE(gap / 60.0, 0.15 - 1e-6) << "shots " << i - 1 << " and " << i;
        EXPECT_LE(gap, 10) << "the gun waits longer than the interval and one frame";
    }

    // The beam: from the muzzle to the hit, on for 0.03 s (two frames at 60 fps), then gone.
    PlayerShooting::preshold = false;
    w.frames(20);
    button->press();
    EXPECT_TRUE(line->enabled());
    EXPECT_TRUE(light->enabled());
    EXPECT_EQ(line->getPosition(0), Vec3(0, -1, 6));
    EXPECT_NEAR(line->getPosition(1).z, 58, 0.1) << "the beam ends on the target's surface";
    w.frames(1);
    EXPECT_TRUE(line->enabled());
    w.frames(1);
    EXPECT_FALSE(line->enabled());
    EXPECT_FALSE(light->enabled());
}

struct HeatCase {
    const char* name;
    float heating;  // IsınmaHızı: a shot adds heating / 60, whatever the frame time
    float cooling;  // SogumaHızı_normal
    int shots;
    const char* text;
};

class HeatReadout : public GunRig, public ::testing::WithParamInterface<HeatCase> {};

TEST_P(HeatReadout, ShowsTheHeatInDegreesRoundedHalfToEven) {
    const HeatCase& c = GetParam();
    // The gun takes its cooling rate on creation: a fresh one with these rates replaces the
    // rig's. The button's click then reaches only the new gun.
    world().destroyNow(gun->gameObject());
    gun = nullptr;
    GameObject& g = world().create("Gun2");
    g.setActive(false);
    auto* fresh = g.addComponent<PlayerShooting>();
    fresh->TempText = Ref(&temp->gameObject());
    fresh->lazer = Ref(button);
    fresh->IsınmaHızı = c.heating;
    fresh->SogumaHızı_normal = c.cooling;
    g.setActive(true);
    for (int i = 0; i < c.shots; ++i) tap();
    w.seconds(2, kFrame);
    EXPECT_EQ(temp->text, c.text);
}

INSTANTIATE_TEST_SUITE_P(PlayerShooting, HeatReadout,
                         ::testing::Values(HeatCase{"idle gun settles at minus twenty", 0, 1, 0, "-20 °C"},
                                           HeatCase{"an eighth rounds down to even", 7.5f, 0, 1, "12 °C"},
                                           HeatCase{"three eighths rounds up to even", 7.5f, 0, 3, "38 °C"},
                                           HeatCase{"cold start reads zero", 0, 0, 0, "0 °C"}),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

// The same second of held fire heats the barrel alike at 60, 30 and 20 frames a second: a shot
// adds the same heat whatever the frame time (tied to it, 30 fps overheated twice as fast).
TEST_F(GunRig, HeldFireHeatsTheGunAlikeAtAnyFrameRate) {
    HealthAstroid& t = target({0, 0, 60});
    world().destroyNow(gun->gameObject());
    gun = nullptr;
    w.frames(1);
    std::vector<std::string> readouts;
    for (int fps : {60, 30, 20}) {
        SCOPED_TRACE(fps);
        GameObject& g = world().create("Gun" + std::to_string(fps));
        g.setActive(false);
        auto* fresh = g.addComponent<PlayerShooting>();
        fresh->TempText = Ref(&temp->gameObject());
        fresh->IsınmaHızı = 3;  // 0.05 heat, 5 °C, per shot
        // Between 5 and 6 frames at 60 fps, 2 and 3 at 30, 1 and 2 at 20: eleven shots in the
        // second at each of them.
        fresh->timeBetweenBullets = 0.09f;
        g.setActive(true);
        const int before = shotsAt(t);
        PlayerShooting::preshold = true;
        w.frames(fps, 1.0 / fps);
        PlayerShooting::preshold = false;
        w.frames(1, 1.0 / fps);  // the read-out shows the heat of the frame before
        const int shots = shotsAt(t) - before;
        EXPECT_EQ(shots, 11);
        EXPECT_EQ(temp->text, std::to_string(5 * shots) + " °C");
        readouts.push_back(temp->text);
        world().destroyNow(g);
    }
    EXPECT_EQ(readouts[0], readouts[1]);
    EXPECT_EQ(readouts[0], readouts[2]);
}

// Held fire keeps the gun's own pace at any frame rate: an interval that ends inside a frame
// does not wait for the frame's end before the next one starts (rounded up to whole frames, the
// 0.15 s gun fired 6.7 shots a second at 60 fps, 6 at 30 and 5 at 20).
TEST_F(GunRig, HeldFireKeepsItsPaceAtAnyFrameRate) {
    HealthAstroid& t = target({0, 0, 60});
    gun->IsınmaHızı = 0;  // no overheat in the way
    for (int fps : {60, 30, 20, 24}) {
        SCOPED_TRACE(fps);
        w.frames(fps, 1.0 / fps);  // rested: the first shot comes at once
        const int before = shotsAt(t);
        PlayerShooting::preshold = true;
        w.frames(3 * fps, 1.0 / fps);
        PlayerShooting::preshold = false;
        EXPECT_NEAR(shotsAt(t) - before, 20, 1) << "3 s of held fire at one shot every 0.15 s";
    }
}

TEST_F(GunRig, OverheatFiresTheCrossingShotThenLocksOutForTenSeconds) {
    HealthAstroid& t = target({0, 0, 60});
    gun->IsınmaHızı = 30;  // half a unit of heat per shot
    gun->maxWarmup = 2;
    gun->SogumaHızı_Max = 0.5f;
    for (int i = 0; i < 3; ++i) tap();
    EXPECT_FALSE(gun->warmup);
    tap();
    const long long crossed = w.engine.time().frameCount - 1;  // the frame before the tap's last one
    EXPECT_EQ(shotsAt(t), 4) << "the shot that reaches the limit still fires";
    EXPECT_TRUE(gun->warmup);
    EXPECT_TRUE(overheat->activeSelf());
    EXPECT_GT(cooldown->fillAmount(), 0.99f) << "the gauge starts full";
    EXPECT_EQ(temp->text, "200 °C") << "the limit of 2 reads as 200";

    // Locked out: a press only blinks and sounds the warning.
    button->press();
    EXPECT_TRUE(alarm->isPlaying());
    EXPECT_EQ(ohText->color, kWhite);
    w.seconds(0.45, kFrame);
    EXPECT_EQ(ohText->color, kRed) << "HeatFlash turns it red again 0.4 s later";
    tap();
    EXPECT_EQ(shotsAt(t), 4);

    // The gauge runs from full to empty in 10 s (640 frames of 1/64 s from the crossing shot);
    // then the gun is ready again.
    auto lockedFrames = [&] { return w.engine.time().frameCount - crossed; };
    while (lockedFrames() < 630) w.frames(1, kFrame);
    EXPECT_TRUE(gun->warmup);
    while (lockedFrames() < 650) w.frames(1, kFrame);
    EXPECT_FALSE(gun->warmup);
    EXPECT_FALSE(overheat->activeSelf());
    EXPECT_LE(cooldown->fillAmount(), 0.f);
    tap();
    EXPECT_EQ(shotsAt(t), 5);
}

TEST_F(GunRig, LockedEnemyTurnsTheCrosshairRedAndTheCrosshairFollowsIt) {
    HealthAstroid& t = target({0, 0, 60});
    const Vec2 rest = crosshairAt();
    w.frames(2);
    EXPECT_EQ(crosshairColor(), kRed);
    EXPECT_TRUE(lock->activeSelf());
    EXPECT_TRUE(pfc->locked);

    // The enemy drifts: the crosshair sits on it each step, so the lock holds.
    Camera* cam = Camera::main();
    for (int i = 1; i <= 10; ++i) {
        t.transform().setPosition({0.3f * i, 0.2f * i, 60});
        w.frames(2);
        ASSERT_TRUE(pfc->locked) << "lost the lock at step " << i;
        const Vec3 v = cam->worldToViewportPoint(t.transform().position());
        const UiRect size = canvas->rect();
        EXPECT_NEAR(crosshairAt().x, v.x * size.w - size.w / 2, 1e-2);
        EXPECT_NEAR(crosshairAt().y, v.y * size.h - size.h / 2, 1e-2);
    }
    // The gun aims at the locked enemy, although it lies off the gun's own line.
    tap();
    EXPECT_EQ(shotsAt(t), 1);

    // Off the screen: everything lets go in the same step.
    t.transform().setPosition({0, 0, -50});
    w.frames(2);
    EXPECT_EQ(crosshairAt(), rest);
    EXPECT_EQ(crosshairColor(), kWhite);
    EXPECT_FALSE(lock->activeSelf());
    EXPECT_FALSE(pfc->locked);
}

struct AimCase {
    const char* name;
    const char* tag;
    Vec3 at;
    bool locks;
    int shots;  // hits from one tap
};

class AimAt : public GunRig, public ::testing::WithParamInterface<AimCase> {};

TEST_P(AimAt, OnlyEnemiesLockAndUnlockedShotsGoAlongTheNose) {
    const AimCase& c = GetParam();
    HealthAstroid& t = target(c.at, c.tag);
    w.frames(2);
    EXPECT_EQ(pfc->locked, c.locks);
    EXPECT_EQ(crosshairColor(), c.locks ? kRed : kWhite);
    tap();
    EXPECT_EQ(shotsAt(t), c.shots);
    if (c.shots == 0) {
        EXPECT_NEAR(line->getPosition(1).z, 5 + gun->range, 1e-3) << "a miss draws the full range";
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerShooting, AimAt,
                         ::testing::Values(AimCase{"enemy in the sights", "Enemy", {0, 0, 60}, true, 1},
                                           AimCase{"asteroid on the gun's line", "Untagged", {0, 0, 60}, false, 1},
                                           AimCase{"asteroid beyond range", "Untagged", {0, 0, 200}, false, 0},
                                           AimCase{"asteroid off the gun's line", "Untagged", {4, 4, 60}, false, 0}),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

}  // namespace

namespace {

TEST(HoldToFire, TheButtonSetsAndClearsTheClassWideFlag) {
    CombatWorld w;
    GameObject& b = w.world().create("AutoFire");
    auto* hold = b.addComponent<autoLazer>();
    PlayerShooting::preshold = false;
    std::string error;
    ASSERT_TRUE(callOperation(*hold, "down", {}, error)) << error;
    EXPECT_TRUE(PlayerShooting::preshold);
    ASSERT_TRUE(callOperation(*hold, "up", {}, error)) << error;
    EXPECT_FALSE(PlayerShooting::preshold);
}

TEST(Projectile, ExplodesWhereItFirstTouchesAndIsGone) {
    CombatWorld w;
    auto boom = w.world().makeDetached("Blast");
    GameObject& blast = w.keep(std::move(boom));
    GameObject& wall = w.world().create("Wall");
    wall.transform().setPosition({0, 0, 10});
    wall.addComponent<BoxCollider>()->setSize({20, 20, 1});

    GameObject& shot = w.world().create("Shot");
    auto* body = shot.addComponent<Rigidbody>();
    body->setUseGravity(false);
    shot.addComponent<SphereCollider>()->setRadius(0.25f);
    shot.addComponent<bullet>()->explo = Ref(&blast);
    body->setVelocity({0, 0, 30});
    Ref<GameObject> alive(&shot);
    w.seconds(1);

    EXPECT_FALSE(alive);
    auto copies = w.named("Blast(Clone)");
    ASSERT_EQ(copies.size(), 1u) << "one explosion, however many contacts";
    EXPECT_NEAR(copies[0]->transform().position().z, 9.5, 0.3) << "at the contact, on the wall's face";
    EXPECT_EQ(copies[0]->transform().rotation(), Quat(1, 0, 0, 0));
}

}  // namespace
