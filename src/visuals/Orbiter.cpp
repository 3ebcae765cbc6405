/*
 * Turns an object about another's current position each frame, and leaves it still without a
 * target.
 */
#include "visuals/Orbiter.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kz {

void Orbiter::eachFrame() {
    // At 45 degrees per second, a 0.02 s frame turns it 0.9 degrees.
    if (GameObject* centre = Target.get())
        transform().rotateAround(centre->transform().position(), koordinatlar, Speed * Time::deltaTime());
}

void Orbiter::reflect(TypeBuilder<Orbiter>& t) {
    t.field("Speed", &Orbiter::Speed).field("Target", &Orbiter::Target).field("koordinatlar", &Orbiter::koordinatlar);
}

KZ_REGISTER_COMPONENT(Orbiter);

}  // namespace kz
