#pragma once
// Swaps two HUD objects with a phase of a mission: `whileActive` shows while `watched` is active
// (a shield still up, a counter on screen) and `whileInactive` once it is not. It sits on a
// parent of both, so it keeps running while either of them is hidden.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class ShowWhileActive : public Component {
public:
    Ref<GameObject> watched;
    Ref<GameObject> whileActive;
    Ref<GameObject> whileInactive;

    void beforeFirstFrame() override { eachFrame(); }
    void eachFrame() override;

    static void reflect(TypeBuilder<ShowWhileActive>& t);
};

}  // namespace kz
