#pragma once
// Turns the camera a quarter turn around a point at the press of a button: `Left` turns it by
// +5° and `Rigth` by -5° a frame about the world's vertical axis, 18 frames in all. Presses
// during a turn are ignored.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Button;

class CameraButton : public Component {
public:
    Ref<Button> m_YourFirstButton;   // turns left
    Ref<Button> m_YourSecondButton;  // turns right
    Ref<Button> m_YourThirdButton;   // not wired
    Ref<GameObject> target;          // the pivot's object

private:
    Vec3 point{0, 0, 0};  // the pivot, taken once before the first frame
    int elapsed = 0;      // frames turned so far
    bool rotate = true;   // ready for a new turn

public:
    void beforeFirstFrame() override;
    void Left();
    void Rigth();

    static void reflect(TypeBuilder<CameraButton>& t);

private:
    void turn(float stepDegrees);
    Routine turning(float stepDegrees, int steps);
};

}  // namespace kz
