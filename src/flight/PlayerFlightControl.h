#pragma once
// The flight model of the player's ship and its flight feedback. It sits on the ship's root
// (tagged "Player", with a physics body) and
//  - each physics step turns the virtual pointer's offset from the screen centre into pitch and
//    yaw torque and the "Roll" axis into roll, eases the speed toward the cruise speed (or the
//    afterburner / slow speed while "Thrust" is held), sets the body's velocity along the nose
//    and banks the visible model into turns, with the HUD horizon showing the bank;
//  - each frame takes the cruise speed from the throttle slider ("ThrSlider"), scales the
//    afterburner flames, sets the thruster sound, writes the speed read-out in km/h, moves the
//    speed panel, and charges and drains the nitro gauge ("N2O_Dolu") whose button
//    ("N2O_Button") starts nitro.
// Nitro sets the cruise speed to 1000 for up to 3 s; it is refused (a toast and a deny sound)
// while the ship is dragged by an outside force (sürükleniyor).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>

namespace kz {

class PlayerFlightControl : public Component {
public:
    Ref<GameObject> actual_model;        // the visible model that banks (required)
    Ref<GameObject> weapon_hardpoint_1;  // muzzle point of fireShot
    Ref<GameObject> bullet;              // projectile template of fireShot (with a physics body)
    // Commanded cruise speed, units per second (class-wide). Written by the throttle and nitro.
    static float speed;
    float afterburner_speed = 0;  // target speed while "Thrust" is positive
    float slow_speed = 8;         // target speed while "Thrust" is negative
    float thrust_transition_speed = 1;
    float turnspeed = 1;          // torque factor; Mode2 makes it 2.5 before the first frame
    float rollSpeedModifier = 0.45f;
    float pitchYaw_strength = 1;  // pointer pixels to pitch and yaw input
    bool use_banking = true;
    float bank_angle_clamp = 360;
    float bank_rotation_speed = 12;
    float bank_rotation_multiplier = 30;  // Mode2 makes it 12 before the first frame
    float screen_clamp = 400;             // pointer offset limit in pixels (plus the dead zone)
    float roll = 0;   // inputs of the last physics step
    float yaw = 0;
    float pitch = 0;
    bool afterburner_Active = false;  // "Thrust" was positive in the last physics step
    bool slow_Active = false;         // "Thrust" was negative in the last physics step

private:
    float distFromVertical = 0;    // signed pointer offsets outside the dead zone, pixels
    float distFromHorizontal = 0;
    Vec2 mousePos{0, 0};           // pointer position of the last step
    float DZ = 0;                  // dead-zone radius, from the pointer
    float currentMag = 0;          // speed given to the body in the last step
    bool thrust_exists = true;     // the "Thrust" axis can be read
    bool roll_exists = true;       // the "Roll" axis can be read
    Ref<GameObject> thr;           // "ThrSlider"
    Ref<GameObject> hizalayici;    // "hizalayıcı", the horizon

public:
    bool locked = false;        // a target is locked: freezes the speed panel
    Ref<GameObject> FLPanel;    // HUD panel whose vertical offset follows the speed

private:
    Ref<GameObject> nitroButton;     // "N2O_Button"
    Ref<GameObject> nitroDoluImage;  // "N2O_Dolu": its fill amount is the nitro charge
    bool nitroDevrede = false;       // nitro is active

public:
    Ref<GameObject> nitroBurners;  // nitro flames, active only during nitro

private:
    Ref<GameObject> nitroCamEffect;  // "NitroCamEffect", the screen effect

public:
    Ref<GameObject> ab1;  // afterburner flames; ab1 also carries the thruster sound
    Ref<GameObject> ab2;
    Ref<GameObject> ab3;  // optional third nozzle
    Ref<GameObject> hız_text;  // the speed read-out
    // The ship is dragged by an outside force (class-wide): no nitro, the throttle governs.
    static bool sürükleniyor;
    Ref<GameObject> nitroDenySound;  // played when nitro is refused
    bool isinlaniyor = false;        // being teleported: the thruster falls silent

    void beforeFirstFrame() override;
    void eachFrame() override;
    void eachPhysicsStep() override;

    void UseNitro();
    void NitroDevredısı();
    void Mode1();
    void Mode2();
    void Mode3();
    void fireShot();

    static void reflect(TypeBuilder<PlayerFlightControl>& t);

private:
    void pointerOffsets();
    void bank();
    void chargeNitro();
    void showSpeed();

    std::string readout_;  // the speed text, kept so a frame's refresh needs no allocation
    bool warnedNoBody_ = false;
    // The player's control choices (settings panel), read before the first frame: how hard the
    // ship turns toward the pointer, and whether pitch goes the other way.
    float steeringSensitivity_ = 1;
    bool invertPitch_ = false;
};

}  // namespace kz
