/*
 * Applies a frame-time-scaled turn: Axis (1, 0, 0) at speed 360 turns 7.2° in a 0.02 s frame.
 */
#include "intro/RotateAroundAxis.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kz {

void RotateAroundAxis::eachFrame() { transform().rotate(Axis * speed * Time::deltaTime(), Space::Self); }

void RotateAroundAxis::reflect(TypeBuilder<RotateAroundAxis>& t) {
    t.field("Axis", &RotateAroundAxis::Axis).field("speed", &RotateAroundAxis::speed);
}

KZ_REGISTER_COMPONENT(RotateAroundAxis);

}  // namespace kz
