/*
 * Books the object's destruction once, before its first frame, reading lifeTime at that moment
 * only.
 */
#include "combat/TimedObjectDestroyer.h"

#include "platform/core/Engine.h"

namespace kz {

void TimedObjectDestroyer::beforeFirstFrame() { world().destroy(gameObject(), lifeTime); }

void TimedObjectDestroyer::reflect(TypeBuilder<TimedObjectDestroyer>& t) {
    t.field("lifeTime", &TimedObjectDestroyer::lifeTime);
}

KZ_REGISTER_COMPONENT(TimedObjectDestroyer);

}  // namespace kz
