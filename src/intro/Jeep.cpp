/*
 * Reacts to a trigger contact by disabling the listed RotateAroundAxis components.
 */
#include "intro/Jeep.h"

#include "intro/RotateAroundAxis.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace kz {

void Jeep::onTriggerEnter(Collider& other) {
    if (other.gameObject().name() != "Stopper") return;
    // An empty reference in the list is skipped, and the other wheels still stop. Nothing here
    // enables them again.
    for (const Ref<RotateAroundAxis>& wheel : rots)
        if (RotateAroundAxis* w = wheel.get()) w->setEnabled(false);
}

void Jeep::reflect(TypeBuilder<Jeep>& t) { t.field("rots", &Jeep::rots); }

KZ_REGISTER_COMPONENT(Jeep);

}  // namespace kz
