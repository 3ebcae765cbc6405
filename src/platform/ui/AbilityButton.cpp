#include "platform/ui/AbilityButton.h"

#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace kz {

void AbilityButton::onCreate() {
    if (initialState == AbilityState::CoolingDown) startCooldown(initialCooldown);
    else if (initialState == AbilityState::Ready) setReady();
    else setDisabled();
}

void AbilityButton::setDisabled() {
    state_ = AbilityState::Disabled;
    left_ = total_ = 0;
    show();
}

void AbilityButton::startCooldown(float seconds) {
    if (!(seconds > 0)) return setReady();
    state_ = AbilityState::CoolingDown;
    left_ = total_ = seconds;
    show();
}

void AbilityButton::setReady() {
    state_ = AbilityState::Ready;
    left_ = total_ = 0;
    show();
}

void AbilityButton::press() {
    if (!isActiveAndEnabled() || !groupsInteractable()) return;
    // Disabled leaves the button uninteractable (its grey look); it still answers a press.
    if (state_ == AbilityState::Disabled) onUnavailable.invoke(gameObject());
    else if (!interactable) return;
    else if (state_ == AbilityState::Ready) onUse.invoke(gameObject());
    else if (state_ == AbilityState::CoolingDown) onNotReady.invoke(gameObject());
}

void AbilityButton::eachFrame() {
    if (state_ == AbilityState::CoolingDown) {
        left_ -= Time::deltaTime();
        if (left_ <= 0) setReady();
    }
    show();
    Selectable::eachFrame();
}

void AbilityButton::show() {
    // A disabled ability takes no press and looks it; a cooling one still answers (not ready).
    interactable = state_ != AbilityState::Disabled;
    if (Image* i = icon.get())
        i->color = state_ == AbilityState::Ready ? iconReady : state_ == AbilityState::CoolingDown ? iconCooling : iconDisabled;
    if (Image* s = cooldownShade.get()) {
        s->gameObject().setActive(state_ == AbilityState::CoolingDown);
        s->setFillAmount(total_ > 0 ? left_ / total_ : 0);
    }
    if (Image* r = readyRing.get()) {
        r->gameObject().setActive(state_ == AbilityState::Ready);
        // A slow pulse in unscaled time, so a ready ability still shows over a paused game.
        r->tint.a = 0.65f + 0.35f * std::sin(static_cast<float>(Time::unscaledTime()) * 4.f);
    }
    if (Text* t = countdown.get()) {
        t->gameObject().setActive(state_ == AbilityState::CoolingDown);
        // The seconds sit in the middle of the button, whatever a style gave the button's labels
        // (an ability's role left-aligns its caption beside it).
        t->alignment = TextAlignment::MiddleCenter;
        t->text = std::to_string(static_cast<int>(std::ceil(std::max(left_, 0.f))));
    }
}

void AbilityButton::reflect(TypeBuilder<AbilityButton>& t) {
    reflectSelectable(t);
    t.field("icon", &AbilityButton::icon)
        .field("cooldownShade", &AbilityButton::cooldownShade)
        .field("readyRing", &AbilityButton::readyRing)
        .field("countdown", &AbilityButton::countdown)
        .field("initialState", &AbilityButton::initialState)
        .field("initialCooldown", &AbilityButton::initialCooldown)
        .field("iconReady", &AbilityButton::iconReady)
        .field("iconCooling", &AbilityButton::iconCooling)
        .field("iconDisabled", &AbilityButton::iconDisabled)
        .field("onUse", &AbilityButton::onUse)
        .field("onNotReady", &AbilityButton::onNotReady)
        .field("onUnavailable", &AbilityButton::onUnavailable)
        .state("state", &AbilityButton::state_)
        .state("cooldownLeft", &AbilityButton::left_)
        .op("press", &AbilityButton::press)
        .op("setDisabled", &AbilityButton::setDisabled)
        .op("setReady", &AbilityButton::setReady)
        .op("startCooldown", &AbilityButton::startCooldown);
}

KZ_REGISTER_COMPONENT(AbilityButton);

}  // namespace kz
