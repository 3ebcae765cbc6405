#pragma once
// The joystick-driven ship controller: the flight model of PlayerFlightControl in its plain
// form (no nitro, throttle, speed read-out, flames, sound or horizon). Its cruise speed is its
// own field; it steers by the on-screen joystick, takes its dead zone and aim from the
// CustomPointer of the scene, and fires a shot on a tap.
//
// The joystick's deflection becomes a pointer-like steering position in screen pixels: the
// screen's centre plus the deflection times half the screen, horizontal deflection along x and
// vertical along y (up is up, as for the pointer). A full deflection thus reaches the screen's
// edge and always turns at the clamp (screen_clamp + dead zone); the share of the screen, not a
// pixel count, is what a deflection means, so the feel is the same at any screen size.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Joystick;

class PlayerFC : public Component {
public:
    Ref<GameObject> actual_model;        // the visible model that banks (required)
    Ref<GameObject> weapon_hardpoint_1;  // muzzle point of fireShot
    Ref<GameObject> bullet;              // projectile template of fireShot (with a physics body)
    Ref<Joystick> joystick;              // the steering input
    float speed = 20;
    float afterburner_speed = 40;
    float slow_speed = 4;
    float thrust_transition_speed = 5;
    float turnspeed = 15;
    float rollSpeedModifier = 7;
    float pitchYaw_strength = 0.5f;
    bool use_banking = true;
    float bank_angle_clamp = 360;
    float bank_rotation_speed = 3;
    float bank_rotation_multiplier = 1;
    float screen_clamp = 500;
    float roll = 0;
    float yaw = 0;
    float pitch = 0;
    bool afterburner_Active = false;
    bool slow_Active = false;

private:
    float distFromVertical = 0;
    float distFromHorizontal = 0;
    Vec2 mousePos{0, 0};
    float DZ = 0;
    float currentMag = 0;
    bool thrust_exists = true;
    bool roll_exists = true;

public:
    void beforeFirstFrame() override;
    void eachFrame() override;
    void eachPhysicsStep() override;

    void fireShot();

    // The steering position of a joystick deflection (-1..1 each) on a screen of this size.
    static Vec2 steeringPosition(Vec2 deflection, int screenWidth, int screenHeight);

    static void reflect(TypeBuilder<PlayerFC>& t);

private:
    bool warnedNoModel_ = false;
    bool warnedNoBody_ = false;
};

}  // namespace kz
