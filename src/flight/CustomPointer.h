#pragma once
// The virtual pointer of the joystick flight controller (PlayerFC): the same pointer as CustomP
// with mouse and game pad only. It moves in each frame step, and it locks and hides the system
// cursor while it is in use.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace kz {

class CustomPointer : public Component {
public:
    TextureRef pointerTexture;
    bool use_mouse_input = false;
    bool use_gamepad_input = false;
    bool pointer_returns_to_center = false;
    bool instant_snapping = false;
    float center_speed = 5;
    bool center_lock = false;
    bool invert_y_axis = false;
    float deadzone_radius = 0;
    float thumbstick_speed_modifier = 1;
    float mouse_sensitivity_modifier = 15;

    static Vec2 pointerPosition;
    Vec4 deadzone_rect{0, 0, 0, 0};
    static Ref<CustomPointer> instance;

    void onCreate() override;
    void beforeFirstFrame() override;
    void eachFrame() override;
    void onOverlayDraw() override;

    static void reflect(TypeBuilder<CustomPointer>& t);
};

}  // namespace kz
