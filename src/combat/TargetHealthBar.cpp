/*
 * Recomputes the whole display from the target reference before the first frame and on every
 * frame, so the bar and the mark swap as soon as the reference comes up empty.
 */
#include "combat/TargetHealthBar.h"

#include "combat/HealthAstroid.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Slider.h"

#include <algorithm>

namespace kz {

void TargetHealthBar::beforeFirstFrame() { show(); }
void TargetHealthBar::eachFrame() { show(); }

void TargetHealthBar::show() {
    HealthAstroid* health = target.get();
    if (GameObject* mark = destroyedMark.get(); mark && mark->activeSelf() != !health) mark->setActive(!health);
    Slider* slider = bar.get();
    if (!slider) return;
    GameObject& barObject = slider->gameObject();
    // Done before the early return below, so the bar is also put away when the target is gone.
    if (barObject.activeSelf() != (health != nullptr)) barObject.setActive(health != nullptr);
    if (!health) return;
    slider->minValue = 0;
    // At least 1, so the slider's range is never empty.
    slider->maxValue = std::max(1.f, health->maxHealth);
    // Before its first frame a target's health is still 0: it starts full.
    const float left = health->hasStarted() ? health->currentHealth : health->startingHealth;
    // Health below zero shows as an empty bar: -15 of 200 gives 0.
    slider->setValueWithoutNotify(std::clamp(left, 0.f, slider->maxValue));
}

void TargetHealthBar::reflect(TypeBuilder<TargetHealthBar>& t) {
    t.field("target", &TargetHealthBar::target)
        .field("bar", &TargetHealthBar::bar)
        .field("destroyedMark", &TargetHealthBar::destroyedMark);
}

KZ_REGISTER_COMPONENT(TargetHealthBar);

}  // namespace kz
