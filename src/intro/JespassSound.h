#pragma once
// A fly-by sound: when the passing jet (an object named "JetPass") touches this object's
// trigger, the sound source on this object plays.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class JespassSound : public Component {
public:
    void onTriggerEnter(Collider& other) override;

    static void reflect(TypeBuilder<JespassSound>& t);
};

}  // namespace kz
