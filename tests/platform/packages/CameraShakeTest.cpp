// Camera shake: offsets around the rest pose while drawn, exact rest when done, sustained shakes
// stopped and paused, shakes from a point, presets from scene data, and the vibration.
#include "PackagesFixture.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/packages/CameraShake.h"
#include "platform/render/Camera.h"

using namespace kz;

namespace {
// Samples its object's pose in the overlay step, where the frame is drawn.
struct PoseProbe : Component {
    // Both lists grow by one entry per overlay step until a test clears them, so a test that wants
    // only the coming frames clears them first.
    std::vector<Vec3> positions;
    std::vector<Quat> rotations;
    void onOverlayDraw() override {
        positions.push_back(transform().localPosition());
        rotations.push_back(transform().localRotation());
    }
};
KZ_REGISTER_COMPONENT(PoseProbe);
// Moves its object during the frame steps, as a follow camera would.
struct Mover : Component {
    Vec3 step{0, 0, 1};
    std::vector<Vec3> seen;
    void eachFrame() override {
        // Recorded before the move, so `seen.back()` lies one step behind the pose that the frame
        // leaves.
        seen.push_back(transform().localPosition());
        transform().setLocalPosition(transform().localPosition() + step);
    }
};
KZ_REGISTER_COMPONENT(Mover);
}  // namespace

// Sets up one tagged main camera with a known rest pose and a probe on it. Tests start a shake,
// run frames and then compare two views of the same camera: the probe's lists hold the poses while
// drawing, and `atRest()` reads the transform after the frames have ended.
class CameraShakeTest : public test::PackagesWorld {
protected:
    CameraShakeTest() {
        cam = &engine.world().create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        cam->transform().setLocalPosition(rest);
        cam->transform().setLocalEulerAngles({10, 20, 0});
        // Read back from the transform, so that `atRest()` can compare exactly whatever rounding
        // the conversion from Euler angles brings.
        restRot = cam->transform().localRotation();
        probe = cam->addComponent<PoseProbe>();
        // The samples of this first frame are dropped, so each test begins with empty lists.
        frames(1);
        probe->positions.clear();
        probe->rotations.clear();
    }
    // Compares with no tolerance. A shake undone by subtracting its offset could leave a rounding
    // residue that builds up over frames, and that would fail here.
    bool atRest() const { return cam->transform().localPosition() == rest && cam->transform().localRotation() == restRot; }
    // With these times a one-shot shake lasts 0.1 + 0.5 = 0.6 s, or 36 frames at 60 per second.
    // The frame counts in the tests follow from that, so changing a fade here means counting them
    // again.
    static ShakePreset quick() {
        ShakePreset p;
        p.strength = 2;
        p.roughness = 10;
        p.fadeIn = 0.1f;
        p.fadeOut = 0.5f;
        p.positionInfluence = {0.5f, 0.5f, 0.5f};
        p.rotationInfluence = {2, 2, 2};
        return p;
    }

    const Vec3 rest{1, 2, -10};
    Quat restRot;
    GameObject* cam = nullptr;
    PoseProbe* probe = nullptr;
};

TEST_F(CameraShakeTest, AOneShotShakesWhileDrawnAndEndsExactlyAtRest) {
    auto handles = CameraShake::shakeAllSeparate(quick());
    ASSERT_EQ(handles.size(), 1u);
    // The fixture adds no shaker, so the one found here was put on the camera by the call above.
    ASSERT_NE(cam->getComponent<CameraShaker>(), nullptr);
    frames(30);  // 0.5 s: faded in, fading out
    float maxOffset = 0;
    // The largest offset of all the samples is taken, since a single frame of noise may lie close
    // to zero.
    for (const Vec3& p : probe->positions) maxOffset = std::max(maxOffset, glm::length(p - rest));
    EXPECT_GT(maxOffset, 0.05f);
    bool turned = false;
    for (const Quat& q : probe->rotations) turned |= !(q == restRot);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(atRest());  // between frames the camera is always at rest
    // 50 frames in all, about 0.83 s against a length of 0.6 s.
    frames(20);             // past 0.1 + 0.5 s
    // The handle can still be asked for its state after the shaker has dropped the shake from its
    // list.
    EXPECT_EQ(handles[0]->state(), ShakeState::Stopped);
    EXPECT_TRUE(cam->getComponent<CameraShaker>()->shakes().empty());
    // Without the clearing, the exact comparisons below would also meet the shaken poses from
    // before.
    probe->positions.clear();
    probe->rotations.clear();
    frames(3);
    for (const Vec3& p : probe->positions) EXPECT_EQ(p, rest);
    for (const Quat& q : probe->rotations) EXPECT_EQ(q, restRot);
    EXPECT_TRUE(atRest());
}

TEST_F(CameraShakeTest, TheFadeOutBringsTheAmplitudeDownToZero) {
    ShakeHandle h = CameraShake::shakeAll(quick());
    frames(6);  // 0.1 s: fully in, now fading out over 0.5 s
    EXPECT_EQ(h->state(), ShakeState::FadingOut);
    float last = h->currentStrength();
    // The fade needs about 30 frames; the limit of 40 keeps the loop from running forever should
    // the shake never stop. Strength may stay level between frames but must not rise.
    for (int i = 0; i < 40 && h->state() != ShakeState::Stopped; ++i) {
        frames(1);
        EXPECT_LE(h->currentStrength(), last);
        last = h->currentStrength();
    }
    EXPECT_EQ(h->state(), ShakeState::Stopped);
    EXPECT_EQ(h->positionOffset(), Vec3(0));
    EXPECT_TRUE(atRest());
}

TEST_F(CameraShakeTest, GameCodeMovesTheCameraAtRestAndTheShakeFollows) {
    // The mover adds to whatever pose it finds. If an offset were still in the transform during
    // the frame steps, it would be carried into the new rest pose and the camera would drift.
    auto* mover = cam->addComponent<Mover>();
    ShakeHandle h = CameraShake::startShake(quick());
    frames(10);
    // Every frame step saw the pose it left the frame before, never a shaken one.
    for (size_t i = 1; i < mover->seen.size(); ++i) EXPECT_EQ(mover->seen[i], mover->seen[i - 1] + Vec3(0, 0, 1));
    // A fade of 0 ends the shake without a fade-out, so two frames are enough to compare the final
    // pose.
    h->stop(0);
    frames(2);
    // The last entry was taken before that frame's move, hence the one step added to it.
    EXPECT_EQ(cam->transform().localPosition(), mover->seen.back() + Vec3(0, 0, 1));
}

TEST_F(CameraShakeTest, ASustainedShakeHoldsUntilStoppedThenFadesAndIsRemoved) {
    ShakePreset p = quick();
    ShakeHandle h = CameraShake::startShake(p);
    // Well past the 0.6 s after which a shake from `shakeAll` would have ended by itself; one from
    // `startShake` holds at full strength.
    frames(120);  // two seconds
    EXPECT_EQ(h->state(), ShakeState::Sustained);
    EXPECT_FLOAT_EQ(h->currentStrength(), 1);
    auto* shaker = cam->getComponent<CameraShaker>();
    EXPECT_EQ(shaker->shakes().size(), 1u);
    h->stop(p.fadeOut);
    // 15 frames of the 30 in the fade leave 1 - 0.25 / 0.5 = 0.5. One frame changes the strength
    // by about 0.033, more than the tolerance, so being a frame early or late fails.
    frames(15);  // 0.25 s: half way out
    EXPECT_EQ(h->state(), ShakeState::FadingOut);
    EXPECT_NEAR(h->currentStrength(), 0.5f, 0.02f);
    // 31 frames since the stop, one more than the 0.5 s fade needs.
    frames(16);
    EXPECT_TRUE(h->isFinished());
    EXPECT_TRUE(shaker->shakes().empty());
    probe->positions.clear();
    frames(1);
    EXPECT_EQ(probe->positions.back(), rest);
    EXPECT_TRUE(atRest());
}

TEST_F(CameraShakeTest, PauseFadesToAStandstillAndResumeBringsItBack) {
    ShakeHandle h = CameraShake::startShake(quick());
    frames(30);
    h->togglePaused(0.1f);
    EXPECT_TRUE(h->isPaused());
    // 0.05 s into a fade of 0.1 s, so the strength is on its way down.
    frames(3);
    EXPECT_GT(h->currentStrength(), 0);  // still fading
    EXPECT_LT(h->currentStrength(), 1);
    // 7 frames, about 0.117 s, so the fade is over and the strength must be exactly 0.
    frames(4);
    EXPECT_EQ(h->currentStrength(), 0);
    probe->positions.clear();
    frames(5);
    for (const Vec3& pos : probe->positions) EXPECT_EQ(pos, rest);  // paused: no offset
    EXPECT_EQ(h->state(), ShakeState::Sustained);                    // but still held
    // The same call resumes a paused shake, this time fading back in over 0.1 s.
    h->togglePaused(0.1f);
    frames(7);
    EXPECT_FALSE(h->isPaused());
    EXPECT_FLOAT_EQ(h->currentStrength(), 1);
    frames(3);
    EXPECT_NE(probe->positions.back(), rest);
}

TEST_F(CameraShakeTest, EachCameraItsOwnShakeOrOneSharedShake) {
    GameObject& second = engine.world().create("Second Camera");
    second.addComponent<Camera>();
    // The same rest pose as the first camera, so comparing the two drawn positions compares only
    // their offsets.
    second.transform().setLocalPosition(rest);
    second.transform().setLocalRotation(restRot);
    auto* probe2 = second.addComponent<PoseProbe>();
    frames(1);
    probe->positions.clear();
    auto separate = CameraShake::shakeAllSeparate(quick());
    EXPECT_EQ(separate.size(), 2u);
    frames(10);
    EXPECT_NE(probe->positions.back(), probe2->positions.back());  // their own noise

    // The separate shakes are ended first, as their differing offsets would otherwise add to the
    // shared one and spoil the equality below.
    for (auto& h : separate) h->stop(0);
    frames(2);
    ShakeHandle shared = CameraShake::startShake(quick());
    frames(10);
    EXPECT_EQ(probe->positions.back(), probe2->positions.back());  // the same motion
    // Two cameras standing still would also be equal, so this shows that the shared shake really
    // moves them.
    EXPECT_NE(probe->positions.back(), rest);
    shared->stop(0);
}

TEST_F(CameraShakeTest, AShakeFromAPointWeakensWithDistanceAndStopsAtItsReach) {
    auto near = CameraShake::shakeAllFromPoint(rest + Vec3(3, 0, 0), 10, quick());
    ASSERT_EQ(near.size(), 1u);
    // The weakening is linear: 3 units away with a reach of 10 gives 1 - 3 / 10 = 0.7. It is kept
    // apart from the preset's own strength of 2.
    EXPECT_NEAR(near[0]->strengthScale, 0.7f, 1e-5f);
    // 11 units is past the reach of 10, so no shake is made at all, rather than one of zero
    // strength.
    auto far = CameraShake::shakeAllFromPoint(rest + Vec3(0, 11, 0), 10, quick());
    EXPECT_TRUE(far.empty());
}

TEST_F(CameraShakeTest, TheSameSeedGivesTheSameShake) {
    auto run = [this] {
        // Seeded inside the lambda, so that both runs draw the same random numbers; seeding once
        // outside would let the second run continue the sequence.
        Random::shared().setSeed(99);
        ShakeHandle h = CameraShake::startShake(quick());
        std::vector<Vec3> out;
        for (int i = 0; i < 20; ++i) {
            // Stepped by hand with a fixed time step, so the offsets depend only on the seed and
            // the step.
            h->update(1.f / 60, 100000 + i);
            out.push_back(h->positionOffset());
        }
        return out;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(CameraShakeTest, PresetsReadFromSceneData) {
    ShakePreset p;
    LoadContext ctx;
    std::string e;
    // "magnitude" is accepted as another key for the strength.
    ASSERT_TRUE(FieldTraits<ShakePreset>::fromJson(
        p, Json::parse(R"({"magnitude": 3, "roughness": 7, "fadeIn": 0.2, "fadeOut": 2, "positionInfluence": [1, 0, 0.5], "rotationInfluence": [0, 0, 4]})"),
        ctx, e))
        << e;
    EXPECT_EQ(p.strength, 3);
    EXPECT_EQ(p.roughness, 7);
    EXPECT_FLOAT_EQ(p.fadeIn, 0.2f);
    EXPECT_EQ(p.fadeOut, 2);
    EXPECT_EQ(p.positionInfluence, Vec3(1, 0, 0.5f));
    EXPECT_EQ(p.rotationInfluence, Vec3(0, 0, 4));
    // `p` still holds the values read above, so equality with the named preset shows that a plain
    // string replaces them.
    ASSERT_TRUE(FieldTraits<ShakePreset>::fromJson(p, Json("Explosion"), ctx, e)) << e;
    EXPECT_EQ(p, *ShakePreset::named("Explosion"));
    // With "preset" the named values come first and the other keys override them: strength becomes
    // 9 while roughness stays that of "Bump".
    ASSERT_TRUE(FieldTraits<ShakePreset>::fromJson(p, Json::parse(R"({"preset": "Bump", "strength": 9})"), ctx, e));
    EXPECT_EQ(p.strength, 9);
    EXPECT_EQ(p.roughness, ShakePreset::named("Bump")->roughness);
    // An unknown key fails the read instead of being skipped, and the error names it, so a typing
    // mistake in scene data shows up.
    EXPECT_FALSE(FieldTraits<ShakePreset>::fromJson(p, Json::parse(R"({"strenght": 1})"), ctx, e));
    EXPECT_NE(e.find("strenght"), std::string::npos);
    EXPECT_FALSE(FieldTraits<ShakePreset>::fromJson(p, Json("Wobble"), ctx, e));
}

TEST_F(CameraShakeTest, AVibrationShakesItsCameraBrieflyAndBoundsHugeRanges) {
    GameObject& ship = engine.world().create("Ship");
    auto* v = ship.addComponent<CameraVibration>();
    v->duration = 0.25f;
    EXPECT_EQ(v->shaken(), cam);  // no camera of its own: the main camera
    frames(1);
    v->StartRandomShake(-0.5f, 0.5f, -2, 2);
    probe->positions.clear();
    // 5 frames are about 0.083 s, well inside the duration of 0.25 s.
    frames(5);
    bool moved = false;
    for (const Vec3& p : probe->positions) {
        moved |= p != rest;
        // The first two arguments bound the offset on x to ±0.5; the small addition allows for
        // float rounding.
        EXPECT_LE(std::abs(p.x - rest.x), 0.5f + 1e-4f);
    }
    EXPECT_TRUE(moved);
    frames(15);
    EXPECT_TRUE(cam->getComponent<CameraShaker>()->shakes().empty());
    EXPECT_TRUE(atRest());
    // A blast at distance 0 asks for ±infinity: bounded by the limits.
    v->StartRandomShake(-INFINITY, INFINITY, -INFINITY, INFINITY);
    probe->positions.clear();
    frames(2);
    // Each axis may reach the limit, so the longest offset is the corner of a cube, √3 times the
    // limit. A NaN born of the infinities would fail this comparison too.
    for (const Vec3& p : probe->positions) EXPECT_LE(glm::length(p - rest), std::sqrt(3.f) * v->distanceLimit + 1e-4f);
}

TEST_F(CameraShakeTest, AShakerInTheSceneCanShakeFromItsFirstFrame) {
    // This object has no Camera: a shaker moves the object it sits on, whatever that is.
    GameObject& other = engine.world().create("Rig");
    other.transform().setLocalPosition({5, 5, 5});
    auto* s = other.addComponent<CameraShaker>();
    // Set before any frame has run, so the values are in place when the component starts.
    s->shakeOnStart = true;
    s->startPreset = quick();
    auto* p2 = other.addComponent<PoseProbe>();
    frames(10);
    EXPECT_NE(p2->positions.back(), Vec3(5, 5, 5));
    EXPECT_EQ(other.transform().localPosition(), Vec3(5, 5, 5));
}
