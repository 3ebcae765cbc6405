/*
 * A click reaches a direction method, which starts a routine that moves the camera one step per
 * frame around a stored pivot. The step counter and the ready flag are members shared between the
 * starter and the routine, not locals of the routine.
 */
#include "flight/CameraButton.h"

#include "platform/ui/Button.h"

namespace kz {

namespace {
constexpr float kStepDegrees = 5;
constexpr int kSteps = 18;  // 18 × 5° = a quarter turn
}  // namespace

void CameraButton::beforeFirstFrame() {
    // The listeners capture a Ref and test it, because the buttons are separate objects and may
    // still be clicked when this component is gone.
    Ref<CameraButton> self(this);
    if (m_YourFirstButton) m_YourFirstButton->onClick.addListener([self] {
            if (self) self->Left();
        });
    if (m_YourSecondButton) m_YourSecondButton->onClick.addListener([self] {
            if (self) self->Rigth();
        });
    // Read once: a target that moves later does not take the pivot along.
    if (target) point = target->transform().position();
}

void CameraButton::Left() { turn(kStepDegrees); }
void CameraButton::Rigth() { turn(-kStepDegrees); }

void CameraButton::turn(float stepDegrees) {
    if (!rotate || !target) return;
    elapsed = 0;
    rotate = false;
    startRoutine(turning(stepDegrees, kSteps));
}

Routine CameraButton::turning(float stepDegrees, int steps) {
    while (elapsed < steps) {
        // Turning about a vertical axis keeps the camera's height and its distance from the pivot.
        transform().rotateAround(point, {0, 1, 0}, stepDegrees);
        ++elapsed;
        if (elapsed == steps) rotate = true;
        co_await nextFrame();
    }
}

void CameraButton::reflect(TypeBuilder<CameraButton>& t) {
    t.field("m_YourFirstButton", &CameraButton::m_YourFirstButton)
        .field("m_YourSecondButton", &CameraButton::m_YourSecondButton)
        .field("m_YourThirdButton", &CameraButton::m_YourThirdButton)
        .field("target", &CameraButton::target)
        .state("point", &CameraButton::point)
        .state("elapsed", &CameraButton::elapsed)
        .state("rotate", &CameraButton::rotate)
        .op("Left", &CameraButton::Left)
        .op("Rigth", &CameraButton::Rigth);
}

KZ_REGISTER_COMPONENT(CameraButton);

}  // namespace kz
