#include "missions/ObjectiveMarker.h"

#include "combat/ScreenMarks.h"

namespace kz {

bool ObjectiveMarker::shows() const {
    if (!gameObject().activeInHierarchy() || gameObject().destroying()) return false;
    // Shrunk to nothing (a shield passed, a pick-up taken, on its way out): nothing to fly to.
    if (gameObject().transform().lossyScale() == Vec3(0)) return false;
    if (showWhile && !showWhile->activeInHierarchy()) return false;
    if (hideWhile && hideWhile->activeInHierarchy()) return false;
    return true;
}

float ObjectiveMarker::hull() const { return radius > 0 ? radius : hullRadiusOf(gameObject(), 10); }

void ObjectiveMarker::reflect(TypeBuilder<ObjectiveMarker>& t) {
    t.field("label", &ObjectiveMarker::label)
        .field("color", &ObjectiveMarker::color)
        .field("radius", &ObjectiveMarker::radius)
        .field("showWhile", &ObjectiveMarker::showWhile)
        .field("hideWhile", &ObjectiveMarker::hideWhile);
}

KZ_REGISTER_COMPONENT(ObjectiveMarker);

}  // namespace kz
