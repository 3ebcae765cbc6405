#pragma once
// A HUD bar that shows how much health a target has left (a shield tower, a boss): the
// slider's maximum is the target's maxHealth and its value the health left. Once the target is
// gone the bar is put away and `destroyedMark` (a "destroyed" label, say) is shown instead.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class HealthAstroid;
class Slider;

class TargetHealthBar : public Component {
public:
    Ref<HealthAstroid> target;
    Ref<Slider> bar;
    Ref<GameObject> destroyedMark;  // shown once the target is gone; hidden before

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<TargetHealthBar>& t);

private:
    void show();
};

}  // namespace kz
