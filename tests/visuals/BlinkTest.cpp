// The ship's dash: what a dash does to the ship's speed and heading, the cooldown that refuses a
// second one, the gauge that empties over the cooldown, and the effect it plays.
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "support/GameFixture.h"
#include "visuals/Blink.h"

using namespace kz;

namespace {

// Builds the smallest world a dash needs: a ship, an effect with particles and sound, a gauge, and
// the Blink component that refers to them. Effects and gauge start off, so a test that finds them
// on knows the dash did it.
class BlinkDash : public ::testing::Test {
public:
    BlinkDash() {
        World& w = game.engine.world();
        GameObject& s = w.create("Ship");
        body = s.addComponent<Rigidbody>();
        // Gravity would add a downward speed and spoil the checks on the exact velocity.
        body->setUseGravity(false);
        s.transform().setEulerAngles({0, 90, 0});  // nose along +X
        GameObject& fx = w.create("BlinkEffect");
        particles = fx.addComponent<ParticleSystem>();
        particles->playOnAwake = false;
        particles->loop = false;
        sound = fx.addComponent<AudioSource>();
        sound->playOnAwake = false;
        // 44100 samples at 44100 Hz last one second, so the sound is still playing when a test
        // checks it right after the dash.
        sound->clip = AudioClip::fromSamples("whoosh", 1, 44100, std::vector<std::int16_t>(44100, 1000));
        GameObject& g = w.create("Gauge");
        gauge = g.addComponent<Image>();
        gauge->setFillAmount(0);
        dash = w.create("Dash").addComponent<Blink>();
        dash->Gemi = Ref(&s);
        dash->blinkEffect = Ref(&fx);
        dash->cooldownSprite = Ref(gauge);
        dash->cooldownSure = 2;
        dash->moveAmount = 30;
        ship = &s;
        // Runs once everything is wired, so the component's first frame already sees its
        // references and settings.
        game.frames(1);
    }

    // Owns the world; the pointers below refer to objects in it and must not be used after it is
    // gone.
    test::Game game;
    GameObject* ship = nullptr;
    Rigidbody* body = nullptr;
    ParticleSystem* particles = nullptr;
    AudioSource* sound = nullptr;
    Image* gauge = nullptr;
    Blink* dash = nullptr;
};

// The expected speed is the length of the old velocity plus the 30 of moveAmount, whatever the old
// direction: 40 sideways gives 70, and 10 backwards gives 40, not 20.
struct SpeedCase {
    const char* name;
    Vec3 velocity;  // before the dash
    float speed;    // after it, along the nose
};

class DashSpeed : public BlinkDash, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(DashSpeed, KeepsTheSpeedAddsItsAmountAndPointsItAlongTheNose) {
    body->setVelocity(GetParam().velocity);
    dash->blink();
    const Vec3 v = body->velocity();
    EXPECT_NEAR(v.x, GetParam().speed, 1e-3);
    EXPECT_NEAR(v.y, 0, 1e-3);
    EXPECT_NEAR(v.z, 0, 1e-3);
    EXPECT_TRUE(particles->isPlaying());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FLOAT_EQ(gauge->fillAmount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Blink, DashSpeed,
                         ::testing::Values(SpeedCase{"at rest", {0, 0, 0}, 30},
                                           SpeedCase{"flying sideways", {0, 0, 40}, 70},
                                           SpeedCase{"flying backwards", {-10, 0, 0}, 40}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "at rest" becomes "at_rest".
                             for (auto& c : n) c = c == ' ' ? '_' : c;
                             return n;
                         });

TEST_F(BlinkDash, RefusesADashDuringTheCooldownWhileTheGaugeEmptiesThenAllowsOne) {
    dash->blink();
    game.seconds(1);
    EXPECT_TRUE(dash->coolingDown());
    // One frame is 1/120 of the two-second cooldown, about 0.008 of the gauge, so 0.02 allows
    // roughly two frames of difference.
    EXPECT_NEAR(gauge->fillAmount(), 0.5f, 0.02f) << "half the cooldown, half the gauge";
    // Stopping the ship makes a refused dash visible: the speed stays 0, where an accepted one
    // would make it 30.
    body->setVelocity({0, 0, 0});
    dash->blink();
    EXPECT_NEAR(glm::length(body->velocity()), 0, 1e-3) << "a dash during the cooldown does nothing";

    // Brings the total to 2.05 s, three frames past the cooldown. It also shows that the refused
    // dash did not start the cooldown again.
    game.seconds(1.05);
    EXPECT_FALSE(dash->coolingDown());
    dash->blink();
    EXPECT_NEAR(body->velocity().x, 30, 1e-3) << "the next dash works once the cooldown is over";
}

}  // namespace
