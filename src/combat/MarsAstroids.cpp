/*
 * Applies one turn both to the rock's offset from the planet and to its own rotation, so the same
 * side keeps facing the planet.
 */
#include "combat/MarsAstroids.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kz {

void MarsAstroids::eachFrame() {
    GameObject* planet = Mars.get();
    // The step does not use the frame time, so a pause has to be tested for explicitly.
    if (!planet || Time::timeScale() <= 0) return;
    const Quat turn = angleAxis(Speed * 0.3f, Vec3(0, 0, 1));
    const Vec3 centre = planet->transform().position();
    Transform& t = transform();
    t.setPositionAndRotation(centre + turn * (t.position() - centre), turn * t.rotation());
}

void MarsAstroids::reflect(TypeBuilder<MarsAstroids>& t) {
    t.field("Speed", &MarsAstroids::Speed).field("Mars", &MarsAstroids::Mars);
}

KZ_REGISTER_COMPONENT(MarsAstroids);

}  // namespace kz
