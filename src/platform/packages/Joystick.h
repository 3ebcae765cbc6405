#pragma once
// The on-screen joystick: a UI control the player drags with a finger (or the mouse) inside a
// circle. Its knob follows the finger, held inside the circle; the deflection is reported as
// Horizontal() and Vertical() in -1..1, with a small dead zone in the middle (inside it both
// read 0; outside it the deflection reads as it is, the way the joystick package the game was
// written with reports it). On release the knob springs back and both axes read 0.
//
// Scene set-up: the object with the Joystick has a RectTransform (its touch area, and for a
// Fixed joystick the circle itself when `background` is not set); `background` is the circle,
// `handle` the knob (a child of the circle, anchored at its centre). The circle's radius is half
// its width; `handleRange` scales how far the knob travels (1 = to the rim).
//
//   {"type": "Joystick", "fields": {"background": "#stickBase", "handle": "#stickKnob",
//                                   "deadZone": 0.1, "joystickType": "Fixed"}}
//
// Game code reads the component (found with findObjectOfType<Joystick>() or a field) or the
// class-wide Joystick::active(): the joystick last pressed, else the first one in the scene.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/NamedEnum.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/RectTransform.h"

namespace kz {

enum class JoystickAxes { Both, Horizontal, Vertical };
// Fixed: the circle stays where it is. Floating: the circle jumps to where the finger lands
// inside the touch area and goes back to its place on release.
enum class JoystickType { Fixed, Floating };

inline std::span<const EnumName<JoystickAxes>> enumNames(JoystickAxes) {
    static constexpr EnumName<JoystickAxes> n[] = {
        {JoystickAxes::Both, "Both"}, {JoystickAxes::Horizontal, "Horizontal"}, {JoystickAxes::Vertical, "Vertical"}};
    return n;
}
inline std::span<const EnumName<JoystickType>> enumNames(JoystickType) {
    static constexpr EnumName<JoystickType> n[] = {{JoystickType::Fixed, "Fixed"}, {JoystickType::Floating, "Floating"}};
    return n;
}

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::JoystickAxes);
KZ_NAMED_ENUM_FIELD(kz::JoystickType);

namespace kz {

class Joystick : public Component, public PointerHandler {
public:
    float handleRange = 1;     // knob travel as a fraction of the radius
    float deadZone = 0.1f;     // deflections shorter than this read 0
    JoystickAxes axisOptions = JoystickAxes::Both;
    JoystickType joystickType = JoystickType::Fixed;
    Ref<RectTransform> background;  // the circle (default: the joystick's own rectangle)
    Ref<RectTransform> handle;      // the knob

    // -1 (left / down) .. 1 (right / up).
    float Horizontal() const { return output_.x; }
    float Vertical() const { return output_.y; }
    Vec2 Direction() const { return output_; }
    // Being dragged right now.
    bool isHeld() const { return pointerId_ != kNoPointer; }

    // The joystick last pressed (while it exists and is enabled), else the first enabled one
    // in the scene; null when there is none.
    static Joystick* active();

    void onPointerDown(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void onPointerUp(PointerEvent& e) override;
    bool handlesDown() const override { return true; }
    bool handlesDrag() const override { return true; }

    void beforeFirstFrame() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Joystick>& t);

private:
    static constexpr int kNoPointer = -1000;
    RectTransform* circle() const;
    void follow(Vec2 screen);
    void reset();

    Vec2 raw_{0, 0};     // deflection before the dead zone, inside the unit circle
    Vec2 output_{0, 0};
    int pointerId_ = kNoPointer;
    Vec2 restPosition_{0, 0};  // of the circle, for Floating
    bool restKnown_ = false;
};

}  // namespace kz
