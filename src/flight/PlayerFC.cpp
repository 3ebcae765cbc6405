/*
 * Flies a ship from the on-screen joystick. Each physics step maps the deflection to a screen
 * position, measures its offsets from the centre, clamps them into pitch and yaw, hands these to
 * flyStep with roll and thrust, and then banks the model. beforeFirstFrame has to run earlier,
 * since it copies the dead zone and finds out which input axes exist. Shots are fired from the
 * frame step and aim by CustomPointer, not by the joystick position that steers.
 */
#include "flight/PlayerFC.h"

#include "flight/CustomPointer.h"
#include "flight/FlightModel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/packages/Joystick.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace kz {

Vec2 PlayerFC::steeringPosition(Vec2 deflection, int screenWidth, int screenHeight) {
    // Whole pixels for the halves, as the offsets below measure from them.
    const float halfW = static_cast<float>(screenWidth / 2), halfH = static_cast<float>(screenHeight / 2);
    // Limits the deflection so that the result stays within the screen. At 1920 × 1080 a
    // deflection of (0.5, -1) gives (960 + 480, 540 - 540) = (1440, 0).
    const Vec2 d{std::clamp(deflection.x, -1.f, 1.f), std::clamp(deflection.y, -1.f, 1.f)};
    return {halfW + d.x * halfW, halfH + d.y * halfH};
}

void PlayerFC::beforeFirstFrame() {
    mousePos = {0, 0};
    if (CustomPointer* p = CustomPointer::instance.get()) {
        // A copy taken once, so a later change of the pointer's radius does not alter the
        // steering.
        DZ = p->deadzone_radius;
    } else {
        DZ = 0;
        log::error("The joystick flight controller found no virtual pointer (CustomPointer) in the scene; it "
                   "steers without a dead zone");
    }
    roll = 0;
    // The result is kept in a flag, so the physics step never reads an axis found missing here.
    if (!Input::tryGetAxis("Thrust")) {
        thrust_exists = false;
        log::error("The \"Thrust\" input axis is not set up: create it in the input settings so that the ship "
                   "can change speeds");
    }
    if (!Input::tryGetAxis("Roll")) {
        roll_exists = false;
        log::error("The \"Roll\" input axis is not set up: create it in the input settings so that the ship can "
                   "roll");
    }
}

void PlayerFC::eachFrame() {
    // A press is read in the frame step because a frame may have no physics step or several, which
    // could lose the shot or repeat it.
    if (Input::getMouseButtonDown(0)) fireShot();
}

void PlayerFC::eachPhysicsStep() {
    // Without a model the whole step is skipped: the ship is neither steered nor given a velocity.
    // The flag keeps the message from repeating each step.
    if (!actual_model) {
        if (!warnedNoModel_) log::error("The ship model (actual_model) of the joystick flight controller is missing");
        warnedNoModel_ = true;
        return;
    }
    const float dt = Time::deltaTime();
    const int W = Screen::width(), H = Screen::height();
    const Joystick* stick = joystick.get();
    // A missing joystick counts as one at rest, so the ship flies straight on.
    mousePos = steeringPosition(stick ? stick->Direction() : Vec2(0, 0), W, H);
    // The halves are integer divisions, as in steeringPosition, so a resting stick gives exactly
    // 0. With a width of 1081 both use 540; measuring from 540.5 would leave a constant slight
    // turn when the dead zone is 0.
    const PointerOffsets o = pointerOffsetsOf(mousePos, static_cast<float>(W), static_cast<float>(H),
                                              static_cast<float>(W / 2), static_cast<float>(H / 2), DZ);
    distFromVertical = o.vertical;
    distFromHorizontal = o.horizontal;
    const float limit = screen_clamp + DZ;
    // With screen_clamp 500, no dead zone and strength 0.5, an offset of 700 is cut to 500 and
    // gives 250.
    pitch = std::clamp(distFromVertical, -limit, limit) * pitchYaw_strength;
    yaw = std::clamp(distFromHorizontal, -limit, limit) * pitchYaw_strength;
    if (roll_exists) roll = -(Input::getAxis("Roll") * rollSpeedModifier);

    auto* body = getComponent<Rigidbody>();
    if (!body) {
        if (!warnedNoBody_) log::error("The ship \"{}\" has no physics body to fly", gameObject().name());
        warnedNoBody_ = true;
    } else {
        // No value is not the same as 0: without the axis flyStep keeps the body's present speed,
        // while an axis at 0 eases it to the cruise speed.
        const std::optional<float> thrust = thrust_exists ? std::optional(Input::getAxis("Thrust")) : std::nullopt;
        const ThrustResult t = flyStep(*body, transform(), thrust,
                                       {speed, afterburner_speed, slow_speed, thrust_transition_speed, turnspeed, rollSpeedModifier},
                                       pitch, yaw, roll, dt);
        currentMag = t.speed;
        if (thrust) afterburner_Active = t.afterburner, slow_Active = t.slow;
    }
    if (use_banking)
        bankModel(transform(), &actual_model->transform(), yaw, turnspeed, dt, bank_rotation_multiplier, bank_angle_clamp,
                  bank_rotation_speed);
}

void PlayerFC::fireShot() {
    const CustomPointer* aim = CustomPointer::instance.get();
    // With center_lock the aim is the screen centre, whatever the stored position. Without an
    // instance the class-wide position is still used.
    const Vec2 at = aim && aim->center_lock
                        ? Vec2(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f)
                        : CustomPointer::pointerPosition;
    fireAimedShot(world(), weapon_hardpoint_1.get(), bullet.get(), at);
}

void PlayerFC::reflect(TypeBuilder<PlayerFC>& t) {
    t.field("actual_model", &PlayerFC::actual_model)
        .field("weapon_hardpoint_1", &PlayerFC::weapon_hardpoint_1)
        .field("bullet", &PlayerFC::bullet)
        .field("joystick", &PlayerFC::joystick)
        .field("speed", &PlayerFC::speed)
        .field("afterburner_speed", &PlayerFC::afterburner_speed)
        .field("slow_speed", &PlayerFC::slow_speed)
        .field("thrust_transition_speed", &PlayerFC::thrust_transition_speed)
        .field("turnspeed", &PlayerFC::turnspeed)
        .field("rollSpeedModifier", &PlayerFC::rollSpeedModifier)
        .field("pitchYaw_strength", &PlayerFC::pitchYaw_strength)
        .field("use_banking", &PlayerFC::use_banking)
        .field("bank_angle_clamp", &PlayerFC::bank_angle_clamp)
        .field("bank_rotation_speed", &PlayerFC::bank_rotation_speed)
        .field("bank_rotation_multiplier", &PlayerFC::bank_rotation_multiplier)
        .field("screen_clamp", &PlayerFC::screen_clamp)
        .field("roll", &PlayerFC::roll)
        .field("yaw", &PlayerFC::yaw)
        .field("pitch", &PlayerFC::pitch)
        .field("afterburner_Active", &PlayerFC::afterburner_Active)
        .field("slow_Active", &PlayerFC::slow_Active)
        .state("distFromVertical", &PlayerFC::distFromVertical)
        .state("distFromHorizontal", &PlayerFC::distFromHorizontal)
        .state("mousePos", &PlayerFC::mousePos)
        .state("DZ", &PlayerFC::DZ)
        .state("currentMag", &PlayerFC::currentMag)
        .state("thrust_exists", &PlayerFC::thrust_exists)
        .state("roll_exists", &PlayerFC::roll_exists)
        .op("fireShot", &PlayerFC::fireShot);
}

KZ_REGISTER_COMPONENT(PlayerFC);

}  // namespace kz
