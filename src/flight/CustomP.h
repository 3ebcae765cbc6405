#pragma once
// The virtual pointer of the main flight controller: a picture over the scene that the player
// pushes with the mouse, the on-screen joystick or a game-pad stick. Its class-wide position
// (screen pixels, origin bottom left) is what PlayerFlightControl steers toward and aims
// through. It moves in each physics step, may drift or snap back to the centre when it leaves
// the dead-zone square, and never leaves the screen.
//
// Every enabled source moves it, all at once: a desktop player steers with the mouse while the
// on-screen joystick and a pad stick keep working (an idle source adds nothing). The stick and
// the joystick are rates, added each physics step. The mouse reports movement per frame: each
// frame's movement is added once, in the first physics step after it, so the pointer follows
// the mouse the same however many steps a frame has (none, one or several). While the system
// cursor shows (it does in the missions, for the HUD's buttons), the pointer goes where the
// cursor goes, so the player sees one pointer, not two drifting apart; with the cursor locked
// and hidden it moves by the mouse's movement times the sensitivity. A drag that a HUD control
// took (the on-screen joystick, the throttle slider) does not move it.
//
// Which device steers follows the one the player used last: the mouse only while it is that
// device (a finger or the pad takes over the moment it is used, the mouse again when it moves
// or clicks), unless the settings pin a source. On desktop the cursor passing over a HUD
// control on its way to a click does not steer.
//
// The pull back to the centre balances a stick's deflection; a mouse pointer stays where the
// player put it. So while the mouse was the last source to move it, the pointer does not drift
// back; a touch of the joystick or the stick hands the pointer back to the pull.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace kz {

class Joystick;

class CustomP : public Component {
private:
    Ref<Joystick> joystick;  // the first on-screen joystick of the scene, found on creation

public:
    TextureRef pointerTexture;              // nothing is drawn without it
    bool use_mouse_input = false;
    bool use_gamepad_input = false;
    bool use_joystick_input = false;
    bool pointer_returns_to_center = false;  // pull back while outside the dead zone
    bool instant_snapping = false;           // ... in one step while the stick rests
    float center_speed = 6;                  // rate of the gradual return
    bool center_lock = false;                // draw and aim at the screen centre
    bool invert_y_axis = false;
    float deadzone_radius = 0;               // half the side of the dead-zone square, pixels
    float thumbstick_speed_modifier = 1;
    float mouse_sensitivity_modifier = 13;   // also the joystick's factor

    // Pointer position in screen pixels, origin bottom left (class-wide).
    static Vec2 pointerPosition;
    // The dead-zone square (left, bottom, width, height), computed before the first frame.
    Vec4 deadzone_rect{0, 0, 0, 0};
    // The most recently created pointer (class-wide).
    static Ref<CustomP> instance;

    void onCreate() override;
    void beforeFirstFrame() override;
    void eachPhysicsStep() override;
    void eachFrame() override;
    void onOverlayDraw() override;

    static void reflect(TypeBuilder<CustomP>& t);

private:
    // The player's choices of the settings panel: a pinned steering source, the joystick's dead zone.
    void applyControlSettings();
    // The cursor is over a control of the UI (a HUD button, the throttle, the joystick).
    static bool overHudControl(Vec2 cursor);

    long long mouseFrame_ = -1;     // the last frame whose mouse movement was added
    Vec2 unappliedMouse_{0, 0};     // movement of frames that had no physics step
    bool mouseSteers_ = false;      // the mouse moved the pointer last
    Vec2 lastCursor_{0, 0};         // the system cursor at the last step
    bool cursorSeen_ = false;
    bool steeringPinned_ = false;   // the player chose one steering source in the settings
};

}  // namespace kz
