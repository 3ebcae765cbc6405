// The player's control choices from the settings panel reach the flight code when a mission
// starts: pointer sensitivity scales the turn, inverted vertical steering flips the pitch, a
// pinned steering source is the only one the pointer follows, and the on-screen joystick takes
// the chosen dead zone. The keys are the ones content/controls.json names.
#include "FlightFixture.h"
#include "flight/ControlSettings.h"
#include "platform/packages/Joystick.h"

using namespace kz;

namespace {

class ControlChoices : public test::FlightRigTest {
protected:
    ControlChoices() {
        build();
        r.control->pitchYaw_strength = 1;
        stick = &add<Joystick>(element("Joystick", *r.hud, {300, 300}));
    }
    // Stores the choices as the settings panel does, before the rig's first frame.
    void choose(const ControlSetting& setting, float value) { storeControl(setting, value); }

    Joystick* stick = nullptr;
};

}  // namespace

TEST_F(ControlChoices, TheLayoutNamesItsKeysInContent) {
    const ControlLayout& l = controlLayout();
    for (const ControlSetting* s : {&l.sensitivity, &l.invertVertical, &l.joystickDeadZone, &l.steering}) {
        EXPECT_FALSE(s->key.empty());
        EXPECT_LE(s->min, s->defaultValue);
        EXPECT_LE(s->defaultValue, s->max);
    }
    EXPECT_TRUE(l.invertVertical.whole && l.steering.whole);
    EXPECT_FALSE(l.sensitivity.whole || l.joystickDeadZone.whole);
}

TEST_F(ControlChoices, AFreshStoreKeepsTheScenesSteering) {
    frames(1);
    CustomP::pointerPosition = {540, 60};  // lower left: nose down, turn left
    frames(1);
    EXPECT_FLOAT_EQ(r.control->pitch, 260);
    EXPECT_FLOAT_EQ(r.control->yaw, -60);
    EXPECT_TRUE(r.pointer->use_mouse_input);
    EXPECT_FALSE(r.pointer->use_joystick_input);
    EXPECT_FLOAT_EQ(stick->deadZone, controlLayout().joystickDeadZone.defaultValue);
}

TEST_F(ControlChoices, SensitivityAndInvertedPitchShapeTheTurn) {
    const ControlLayout& l = controlLayout();
    choose(l.sensitivity, 2);
    choose(l.invertVertical, 1);
    frames(1);
    CustomP::pointerPosition = {540, 60};
    frames(1);
    EXPECT_FLOAT_EQ(r.control->pitch, -520) << "twice as hard, and the nose goes up";
    EXPECT_FLOAT_EQ(r.control->yaw, -120);
}

TEST_F(ControlChoices, StoredValuesOutsideTheirRangeAreClamped) {
    const ControlLayout& l = controlLayout();
    store().setFloat(l.sensitivity.key, 40.f);
    store().setFloat(l.joystickDeadZone.key, -3.f);
    store().setInt(l.steering.key, 9);
    const ControlSettings s = ControlSettings::read();
    EXPECT_FLOAT_EQ(s.sensitivity, l.sensitivity.max);
    EXPECT_FLOAT_EQ(s.joystickDeadZone, l.joystickDeadZone.min);
    EXPECT_EQ(s.steering, SteeringSource::Pad);
}

TEST_F(ControlChoices, APinnedSourceIsTheOnlyOneAndTheJoystickTakesTheDeadZone) {
    struct Case {
        SteeringSource source;
        bool mouse, joystick, pad;
    };
    for (const Case& c : {Case{SteeringSource::Pointer, true, false, false}, Case{SteeringSource::Joystick, false, true, false},
                          Case{SteeringSource::Pad, false, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.source));
        const ControlLayout& l = controlLayout();
        choose(l.steering, static_cast<float>(c.source));
        choose(l.joystickDeadZone, 0.3f);
        CustomP& pointer = add<CustomP>(make("Pointer"));
        pointer.use_mouse_input = true;
        pointer.use_gamepad_input = true;
        frames(1);
        EXPECT_EQ(pointer.use_mouse_input, c.mouse);
        EXPECT_EQ(pointer.use_joystick_input, c.joystick);
        EXPECT_EQ(pointer.use_gamepad_input, c.pad);
        EXPECT_FLOAT_EQ(stick->deadZone, 0.3f);
        world().destroy(pointer.gameObject());
        frames(1);
    }
}
