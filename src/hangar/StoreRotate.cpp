/*
 * Adds a small turn to its own object every frame.
 */
#include "hangar/StoreRotate.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kz {

// Scaled by the frame time: at speed 20 a frame of 0.05 s turns 1 degree.
void StoreRotate::eachFrame() { transform().rotate(Vec3(0, 1, 0), speed * Time::deltaTime(), Space::Self); }

void StoreRotate::reflect(TypeBuilder<StoreRotate>& t) { t.field("speed", &StoreRotate::speed); }

KZ_REGISTER_COMPONENT(StoreRotate);

}  // namespace kz
