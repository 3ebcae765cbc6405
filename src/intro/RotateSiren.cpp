/*
 * The step ignores frame time, so 60 frames per second give 600° per second.
 */
#include "intro/RotateSiren.h"

#include "platform/core/GameObject.h"

namespace kz {

void RotateSiren::eachFrame() { transform().rotate(Vec3(0, 0, kDegreesPerFrame), Space::Self); }

void RotateSiren::reflect(TypeBuilder<RotateSiren>&) {}

KZ_REGISTER_COMPONENT(RotateSiren);

}  // namespace kz
