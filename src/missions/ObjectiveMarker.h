#pragma once
// Marks an objective of a mission on the HUD (ObjectiveMarkers draws it): a place to fly to, a
// thing to pick up. It shows while its object is active (and not shrunk to nothing), with the
// localized `label` and its distance, in its own colour; `showWhile` and `hideWhile` tie it to
// another object being active (a HUD counter that appears with a phase of the mission, say).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>

namespace kz {

class ObjectiveMarker : public Component {
public:
    std::string label;                // localization key of the text shown with the marker
    Color color{0.35f, 0.9f, 1, 0.95f};
    float radius = 0;                 // hull in world units; 0: its sphere shape's (or 10)
    Ref<GameObject> showWhile;        // if set: shown only while this object is active
    Ref<GameObject> hideWhile;        // if set: hidden while this object is active

    // Shown this frame, by its own object and the two conditions.
    bool shows() const;
    float hull() const;

    static void reflect(TypeBuilder<ObjectiveMarker>& t);
};

}  // namespace kz
