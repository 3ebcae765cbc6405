// The player flight controller on a rig built in code: the speed from the throttle and its
// feedback (read-out, flames, thruster sound, speed panel), nitro, steering from the pointer,
// banking and the horizon, the missing-axis and missing-model cases, the modes and the shot.
#include "FlightFixture.h"
#include "platform/core/Messages.h"
#include "platform/packages/ToastMessage.h"

#include <cmath>

using namespace kz;

namespace {

// Flame scale per unit of speed, not of throttle: throttle 50 gives speed 25, and 25 ×
// 0.0017777928 is a scale of about 0.0444.
constexpr float kFlamePerSpeed = 0.0008888964f * 2;

// Builds the rig without running a frame, so a test can still change fields, bindings or statics
// before the controller starts. One frame is one physics step of 1/60 s, so 60 frames stand for a
// second of flight.
class FlightControlTest : public test::FlightRigTest {
protected:
    FlightControlTest() { build(); }

    // Reads a controller field by name through its type description. An unknown name fails the
    // test and yields an empty value, so the null field is not followed.
    Json state(const char* field) const {
        const FieldInfo* f = r.control->type().field(field);
        EXPECT_TRUE(f) << field;
        return f ? f->get(*r.control) : Json();
    }
    // Counts error lines, not occurrences within a line. The exact number lets a test tell a
    // complaint made once from one repeated every frame.
    int errorsContaining(const log::Capture& capture, const std::string& fragment) const {
        int n = 0;
        for (const LogLine& l : capture.lines())
            if (l.level == LogLevel::Error && l.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace

TEST_F(FlightControlTest, TheThrottleSetsTheSpeedAndItsFeedback) {
    struct Step {
        float throttle;
        const char* readout;
        float flame;  // local scale of both flames
        float pitch, volume;
    };
    // The rows run in order on one rig, and some depend on the row before. With speed as half the
    // throttle, the read-out is speed × 200, the pitch speed × 0.06 and the volume speed × 0.0004:
    // throttle 50 gives 5000 km/h, 1.5 and 0.01. A pitch below 1 is not applied unless the speed
    // is 0, so throttle 10 keeps 1.5 from the row above and throttle 1 keeps 0.
    const Step steps[] = {
        {100, "10000 km/h\nMax", kFlamePerSpeed * 50, 3, 0.02f},  // flames at 0.0888896
        {50, "5000 km/h", kFlamePerSpeed * 25, 1.5f, 0.01f},
        {10, "1000 km/h", kFlamePerSpeed * 5, 1.5f, 0.002f},  // pitch 0.3 < 1: left as it was
        {0, "0 km/h", kFlamePerSpeed * 5, 0, 0},              // standing still reads 0; flames keep their last scale
        {1, "100 km/h", kFlamePerSpeed * 0.5f, 0, 0.0002f},
    };
    frames(1);
    for (const Step& s : steps) {
        throttleTo(s.throttle);
        EXPECT_FLOAT_EQ(PlayerFlightControl::speed, s.throttle * 0.5f);
        EXPECT_EQ(r.readout->text, s.readout) << "throttle " << s.throttle;
        for (GameObject* flame : {r.flame1, r.flame2})
            EXPECT_EQ(flame->transform().localScale(), Vec3(s.flame)) << "throttle " << s.throttle;
        EXPECT_FLOAT_EQ(r.thruster->pitch, s.pitch) << "throttle " << s.throttle;
        EXPECT_FLOAT_EQ(r.thruster->volume, s.volume) << "throttle " << s.throttle;
    }
}

TEST_F(FlightControlTest, TheThrusterFallsSilentWhenPausedOrTeleportedAndHoldsInSlowMotion) {
    throttleTo(100);
    // Values the controller would not set itself at speed 50 (those are 3 and 0.02), so finding
    // them unchanged shows that it left the sound alone.
    r.thruster->pitch = 0.7f;
    r.thruster->volume = 0.3f;
    Time::setTimeScale(0.5f);
    frames(2);
    EXPECT_FLOAT_EQ(r.thruster->pitch, 0.7f) << "slow motion leaves the sound as it was";
    EXPECT_FLOAT_EQ(r.thruster->volume, 0.3f);
    Time::setTimeScale(0);
    frames(1);
    EXPECT_FLOAT_EQ(r.thruster->pitch, 0);
    EXPECT_FLOAT_EQ(r.thruster->volume, 0);
    Time::setTimeScale(1);
    frames(1);
    EXPECT_FLOAT_EQ(r.thruster->volume, 0.02f);
    // Time runs normally and the throttle is still at 100 here, so this flag alone accounts for
    // the silence.
    r.control->isinlaniyor = true;
    frames(1);
    EXPECT_FLOAT_EQ(r.thruster->pitch, 0);
    EXPECT_FLOAT_EQ(r.thruster->volume, 0);
}

TEST_F(FlightControlTest, TheSpeedPanelSettlesBelowItsAnchorAndHoldsWhileLocked) {
    throttleTo(100);
    // Far more frames than needed, as each one shrinks the remaining distance to 0.0666 of what it
    // was. Starting from 0, y goes to -6.66, then -7.104, then -7.133, and settles near -7.135.
    frames(300);
    // y' = (y - 2 × 50) × 0.0666 has its fixed point at -6.66 / 0.9334.
    EXPECT_NEAR(r.panel->anchoredPosition().y, -2 * 50 * 0.0666f / (1 - 0.0666f), 1e-3f);
    EXPECT_EQ(r.panel->anchoredPosition().x, 0);
    r.control->locked = true;
    const Vec2 held = r.panel->anchoredPosition();
    throttleTo(0);
    frames(30);
    EXPECT_EQ(r.panel->anchoredPosition(), held);
    r.control->locked = false;
    frames(1);
    // At speed 0 the same step has nothing to subtract, so one frame takes y from about -7.135 to
    // -7.135 × 0.0666, about -0.475.
    EXPECT_NEAR(r.panel->anchoredPosition().y, held.y * 0.0666f, 1e-5f);
}

TEST_F(FlightControlTest, NitroChargesWithSpeedAndNeedsMoreThanAQuarter) {
    throttleTo(100);
    // Together with the frame inside throttleTo this makes 60 frames, one full second of charging.
    frames(59);
    EXPECT_NEAR(r.gauge->fillAmount(), 50 * 0.001f, 1e-4f) << "one second at speed 50";
    // Exactly on the limit, to show that the gauge must be above a quarter and not merely at it.
    r.gauge->setFillAmount(0.25f);
    r.nitroButton->press();
    frames(1);
    EXPECT_FLOAT_EQ(PlayerFlightControl::speed, 50) << "a quarter is not enough";
    EXPECT_FALSE(r.burners->activeSelf());
}

TEST_F(FlightControlTest, NitroBoostsForThreeSecondsAtAFullGauge) {
    throttleTo(100);
    frames(30);
    const Vec3 flames = r.flame1->transform().localScale();
    r.gauge->setFillAmount(1);
    r.nitroButton->press();
    // Checked before another frame runs: the press itself switches the speed and the burners.
    EXPECT_FLOAT_EQ(PlayerFlightControl::speed, 1000);
    EXPECT_TRUE(r.burners->activeSelf());
    EXPECT_TRUE(r.screenEffect->isPlaying());
    const float before = glm::length(r.body->velocity());
    frames(60);
    // The read-out and the sound keep their usual factors during the boost: 1000 × 200 = 200000,
    // 1000 × 0.06 = 60 and 1000 × 0.0004 = 0.4.
    EXPECT_EQ(r.readout->text, "200000 km/h");
    EXPECT_FLOAT_EQ(r.thruster->pitch, 60);
    EXPECT_FLOAT_EQ(r.thruster->volume, 0.4f);
    EXPECT_EQ(r.flame1->transform().localScale(), flames) << "frozen above speed 50";
    EXPECT_NEAR(r.gauge->fillAmount(), 1 - 0.33f, 0.01f) << "draining 0.33 a second";
    EXPECT_GT(glm::length(r.body->velocity()), before + 100) << "accelerating toward 1000";
    r.nitroButton->press();  // pressed again while active: nothing
    // With the 60 frames above this makes 181, one more than the 180 that a full gauge's three
    // seconds last.
    frames(121);
    EXPECT_FALSE(r.burners->activeSelf()) << "over after fill × 3 s";
    EXPECT_FALSE(r.screenEffect->isPlaying());
    EXPECT_FLOAT_EQ(PlayerFlightControl::speed, 50) << "back to the throttle";
    EXPECT_EQ(r.readout->text, "10000 km/h\nMax");
}

TEST_F(FlightControlTest, NitroIsRefusedWhileTheShipIsDragged) {
    throttleTo(60);
    r.gauge->setFillAmount(1);
    // Set only after throttleTo has run the first frame, because the controller clears this static
    // flag when it starts.
    PlayerFlightControl::sürükleniyor = true;
    r.nitroButton->press();
    EXPECT_NE(PlayerFlightControl::speed, 1000);
    GameObject* toast = world().find("Message(Clone)");
    ASSERT_TRUE(toast) << "the refusal toast";
    auto* message = toast->getComponent<ToastMessage>();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, LocalizationManager::instance.GetText("darkEnergy"));
    // The comparison above would also hold if both sides were this word, so it is ruled out
    // separately.
    EXPECT_NE(message->text, "Undefined");
    EXPECT_FLOAT_EQ(message->seconds, 2);
    EXPECT_TRUE(r.deny->isPlaying());
    frames(1);
    EXPECT_FALSE(r.burners->activeSelf()) << "ended again by the frame step";
    EXPECT_FLOAT_EQ(PlayerFlightControl::speed, 30) << "the throttle governs";
    // A second press while the toast shows keeps that toast.
    const double shownAt = message->shownAt;
    // A third of a second, well inside the toast's two seconds, so the second press finds it still
    // showing.
    frames(20);
    r.nitroButton->press();
    GameObject* still = world().find("Message(Clone)");
    ASSERT_TRUE(still);
    // The toast is looked up anew, since a replacement would be another object. An unchanged time
    // shows that it was neither replaced nor started again.
    EXPECT_EQ(still->getComponent<ToastMessage>()->shownAt, shownAt);
}

TEST_F(FlightControlTest, ThePointersOffsetBecomesPitchAndYaw) {
    // Each axis is worked out alone from the offset to the screen centre: 40 is taken off its
    // size, then the result is limited to 440. At (540, 60) the offset is (-100, -300), giving yaw
    // -60 and pitch 260, as pitch has the opposite sign to the vertical offset. At (1280, 0) the
    // horizontal 640 leaves 600, which is cut to 440.
    struct Aim {
        Vec2 at;
        float pitch, yaw;
    };
    // Screen 1280 × 720, dead zone 40, limit 400 + 40.
    const Aim aims[] = {
        {{640, 360}, 0, 0},
        {{679, 399}, 0, 0},         // inside the square
        {{740, 390}, 0, 60},        // within 40 of the horizontal centre line: no pitch
        {{650, 500}, -100, 0},      // within 40 of the vertical centre line: no yaw
        {{540, 60}, 260, -60},      // lower left: nose down, turn left
        {{1280, 0}, 320, 440},      // the yaw stops at the limit
        {{0, 720}, -320, -440},
    };
    // Replaces the rig's 0.1, so that pitch and yaw come out in plain pixels.
    r.control->pitchYaw_strength = 1;
    for (const Aim& a : aims) {
        CustomP::pointerPosition = a.at;
        frames(1);
        EXPECT_FLOAT_EQ(r.control->pitch, a.pitch) << a.at.x << ", " << a.at.y;
        EXPECT_FLOAT_EQ(r.control->yaw, a.yaw) << a.at.x << ", " << a.at.y;
    }
}

TEST_F(FlightControlTest, APointerUpAndRightRaisesTheNoseTurnsRightAndBanks) {
    // The two offsets are mirror images. Multiplying a measured value by its expected sign lets
    // one set of comparisons serve both.
    struct Case {
        Vec2 offset;
        float up, right;  // signs of the nose's movement
    };
    for (const Case& c : {Case{{300, 200}, 1, 1}, Case{{-300, -200}, -1, -1}}) {
        // Pose, velocity and spin are all reset, otherwise the second case would begin with the
        // first one's turn still in it.
        r.ship->transform().setPositionAndRotation({0, 0, 0}, Quat(1, 0, 0, 0));
        r.body->setVelocity({0, 0, 0});
        r.body->setAngularVelocity({0, 0, 0});
        throttleTo(50);
        CustomP::pointerPosition = Vec2(640, 360) + c.offset;
        frames(60);
        const Transform& ship = r.ship->transform();
        EXPECT_GT(ship.forward().y * c.up, 0.05f) << "nose up (+) or down (-)";
        EXPECT_GT(ship.forward().x * c.right, 0.05f) << "turned right (+) or left (-)";
        // A dot product of 0.999 allows about 2.6 degrees between the flight path and the nose, so
        // the velocity has to follow the ship as it turns.
        EXPECT_GT(glm::dot(glm::normalize(r.body->velocity()), ship.forward()), 0.999f) << "flies nose first";
        // The model rolls into the turn (its right side down in a right turn) and the horizon
        // shows the same roll.
        const Transform& model = r.model->transform();
        // The height of the model's right side measured along the ship's own up axis. It is
        // negative when that side is down, and measuring against the ship keeps the ship's own
        // attitude out of it.
        const float bank = glm::dot(model.right(), ship.up());
        EXPECT_LT(bank * c.right, -0.02f);
        const float horizon = r.horizon->transform().eulerAngles().z;
        // Euler angles are read here as 0 to 360, so a small negative roll shows up near 360: 350
        // becomes -10, and its sign can be compared.
        const float signedHorizon = horizon > 180 ? horizon - 360 : horizon;
        EXPECT_LT(signedHorizon * c.right, 0) << horizon;
        EXPECT_EQ(r.horizon->transform().eulerAngles().x, 0);
        CustomP::pointerPosition = {640, 360};
        frames(1);
    }
}

TEST_F(FlightControlTest, WithoutThrustAndRollAxesTheShipKeepsItsOwnSpeed) {
    InputBindings bindings = Input::bindings();
    std::erase_if(bindings.axes, [](const InputAxis& a) { return a.name == "Thrust" || a.name == "Roll"; });
    // Must come before the first frame, when the controller checks that its axes exist. The
    // bindings are shared state, and the fixture's destructor restores them for the next test.
    Input::setBindings(bindings);
    // Opened before the first frame so that it catches the errors logged at the start.
    log::Capture capture;
    r.body->setVelocity({0, 0, 7});
    throttleTo(100);
    EXPECT_EQ(errorsContaining(capture, "\"Thrust\" input axis is not set up"), 1);
    EXPECT_EQ(errorsContaining(capture, "\"Roll\" input axis is not set up"), 1);
    EXPECT_EQ(state("thrust_exists"), false);
    EXPECT_EQ(state("roll_exists"), false);
    next([] { Input::setKey(Key::E, true); });
    frames(30);
    EXPECT_NEAR(glm::length(r.body->velocity()), 7, 1e-3f) << "the throttle has no effect";
    EXPECT_EQ(r.control->roll, 0);
    EXPECT_FALSE(r.control->afterburner_Active);
    EXPECT_EQ(errorsContaining(capture, "input axis is not set up"), 2) << "said once, before the first frame";
}

TEST_F(FlightControlTest, TheAxesGiveAfterburnerSlowFlightAndRoll) {
    throttleTo(40);
    // Four seconds to settle at the cruise speed, which is half the throttle of 40.
    frames(240);
    EXPECT_NEAR(glm::length(r.body->velocity()), 20, 0.5f) << "the cruise speed";
    struct Hold {
        Key key;
        bool afterburner, slow;
        float speed;
    };
    // 60 is the afterburner speed given by the rig, while 8 comes from the controller itself. The
    // second case starts at the speed the first one reached, so its ten seconds must also cover
    // slowing down from 60.
    for (const Hold& h : {Hold{Key::W, true, false, 60}, Hold{Key::S, false, true, 8}}) {
        const Key k = h.key;
        next([k] { Input::setKey(k, true); });
        frames(600);
        EXPECT_EQ(r.control->afterburner_Active, h.afterburner);
        EXPECT_EQ(r.control->slow_Active, h.slow);
        EXPECT_NEAR(glm::length(r.body->velocity()), h.speed, 0.5f);
        // Released, with a frame to take effect, so that W is no longer held when the case for S
        // begins.
        next([k] { Input::setKey(k, false); });
        frames(1);
    }
    Input::setAxisOverride("Roll", 1);
    frames(1);
    // The sign is reversed: a positive axis gives a negative roll.
    EXPECT_FLOAT_EQ(r.control->roll, -0.45f);
}

TEST_F(FlightControlTest, WithoutAModelTheFrameStepOnlyComplains) {
    r.control->actual_model.reset();
    log::Capture capture;
    // Set directly because throttleTo would run a frame of its own and make the error count 6.
    r.throttle->setValue(100);
    frames(5);
    EXPECT_EQ(errorsContaining(capture, "ship model"), 5) << "every frame";
    EXPECT_EQ(r.readout->text, "");
    // The throttle at 100 would have given 50, so the frame step stops before it applies the
    // throttle.
    EXPECT_FLOAT_EQ(PlayerFlightControl::speed, 0);
}

TEST_F(FlightControlTest, BeforeTheFirstFrameTheClassValuesResetAndMode2Applies) {
    PlayerFlightControl::speed = 1000;
    PlayerFlightControl::sürükleniyor = true;
    // Neither 9 nor 99 belongs to any of the three modes, so the values read after the first frame
    // must have been set at the start.
    r.control->turnspeed = 9;
    r.control->bank_rotation_multiplier = 99;
    frames(1);
    EXPECT_FALSE(PlayerFlightControl::sürükleniyor);
    EXPECT_FLOAT_EQ(PlayerFlightControl::speed, 0);
    EXPECT_FLOAT_EQ(r.control->turnspeed, 2.5f);
    EXPECT_FLOAT_EQ(r.control->bank_rotation_multiplier, 12);
    EXPECT_EQ(state("DZ"), kDeadZone);
    struct Mode {
        const char* op;
        float multiplier, turn;
    };
    // Mode2 comes last because its values are already in force after the start. Only after another
    // mode can the call be seen to change anything.
    for (const Mode& m : {Mode{"Mode1", 30, 1}, Mode{"Mode3", 8, 4.5f}, Mode{"Mode2", 12, 2.5f}}) {
        std::string error;
        ASSERT_TRUE(callOperation(*r.control, m.op, {}, error)) << error;
        EXPECT_FLOAT_EQ(r.control->bank_rotation_multiplier, m.multiplier) << m.op;
        EXPECT_FLOAT_EQ(r.control->turnspeed, m.turn) << m.op;
    }
}

TEST_F(FlightControlTest, TheShotIsRefusedWithoutItsPartsAndFliesThroughThePointer) {
    frames(1);
    auto bulletTemplate = world().makeDetached("Bullet");
    // Without gravity the shot's velocity comes from the push alone, which the sideways check at
    // the end depends on.
    add<Rigidbody>(*bulletTemplate).setUseGravity(false);
    std::vector<std::unique_ptr<GameObject>> parts;
    // The world takes ownership of the template here. The reference returned is what the
    // controller's bullet field points to.
    parts.push_back(std::move(bulletTemplate));
    GameObject& bullet = world().keepTemplate(std::move(parts), "Bullet");
    GameObject& hardpoint = make("Hardpoint", r.ship);
    hardpoint.transform().setLocalPosition({0, 0, 20});  // ahead of the ship's own shape
    struct Refusal {
        bool hardpoint, bullet, camera;
        const char* error;
    };
    // Each row takes away exactly one part, so the error can be traced to that part.
    const Refusal refusals[] = {
        {false, true, true, "no weapon hardpoint"},
        {true, false, true, "bullet template is missing"},
        {true, true, false, "main camera is missing"},
    };
    for (const Refusal& c : refusals) {
        r.control->weapon_hardpoint_1 = Ref<GameObject>(c.hardpoint ? &hardpoint : nullptr);
        r.control->bullet = Ref<GameObject>(c.bullet ? &bullet : nullptr);
        r.camera->setTag(c.camera ? "MainCamera" : "Untagged");
        // A new capture for each row, so that errors from earlier rows are not counted.
        log::Capture capture;
        r.control->fireShot();
        EXPECT_EQ(errorsContaining(capture, c.error), 1) << c.error;
        EXPECT_FALSE(world().find("Bullet(Clone)")) << c.error;
    }
    // The last refusal left the camera untagged and other rows cleared a reference, so all three
    // parts are put back before the real shot.
    r.camera->setTag("MainCamera");
    r.control->weapon_hardpoint_1 = Ref<GameObject>(&hardpoint);
    r.control->bullet = Ref<GameObject>(&bullet);
    // At the screen centre the ray through the pointer runs along the camera's forward axis, which
    // the checks below use as the expected direction.
    CustomP::pointerPosition = {640, 360};
    r.control->fireShot();
    GameObject* shot = world().find("Bullet(Clone)");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->transform().position(), hardpoint.transform().position());
    // One physics step, after which the push can be read as a velocity.
    frames(1);
    const Vec3 v = shot->getComponent<Rigidbody>()->velocity();
    const Vec3 along = r.camera->transform().forward();
    EXPECT_GT(glm::dot(v, along), 100) << "pushed along the ray through the pointer";
    // Subtracting the part of the velocity along the ray leaves only the sideways drift, which
    // must be almost nothing.
    EXPECT_LT(glm::length(v - along * glm::dot(v, along)), 1e-2f);
}
