#pragma once
// An ability's button in flight (a shield, homing rockets): an icon, and three states a player
// reads at a glance —
//   Disabled:    not available (not bought, none left): a grey icon; a press tells
//                onUnavailable (most leave it empty: nothing happens);
//   CoolingDown: recharging: a dimmed icon under a dark sector that shrinks clockwise as the
//                time runs out (game time: it holds still while paused), with the seconds left;
//                a press tells onNotReady;
//   Ready:       full colour with a pulsing ring; a press tells onUse.
// Whoever owns the ability drives the button through setDisabled / startCooldown / setReady and
// listens to onUse (and onNotReady, to say "not ready yet"); the button does nothing else, so
// any weapon or shield can sit behind it. A cooldown that runs out makes the button ready.
//
// Its parts are children the scene points at: the icon, the shade (a Filled Radial360 image
// over the icon), the ring and the countdown label (kept centred on the button); each may be left
// out.
#include "platform/core/Ref.h"
#include "platform/render/NamedEnum.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace kz {

class Image;
class Text;

enum class AbilityState { Disabled, CoolingDown, Ready };

inline std::span<const EnumName<AbilityState>> enumNames(AbilityState) {
    static constexpr EnumName<AbilityState> n[] = {
        {AbilityState::Disabled, "Disabled"}, {AbilityState::CoolingDown, "CoolingDown"}, {AbilityState::Ready, "Ready"}};
    return n;
}

class AbilityButton : public Selectable {
public:
    Ref<Image> icon;
    Ref<Image> cooldownShade;
    Ref<Image> readyRing;
    Ref<Text> countdown;
    AbilityState initialState = AbilityState::Disabled;
    float initialCooldown = 0;  // seconds, when it starts cooling down
    Color iconReady{1, 1, 1, 1}, iconCooling{0.72f, 0.78f, 0.9f, 0.75f}, iconDisabled{0.45f, 0.47f, 0.52f, 0.55f};
    UiEvent<> onUse, onNotReady, onUnavailable;

    AbilityState state() const { return state_; }
    float cooldownLeft() const { return state_ == AbilityState::CoolingDown ? left_ : 0; }
    void setDisabled();
    // Starts (or restarts) a cooldown of that many seconds; none or less makes it ready.
    void startCooldown(float seconds);
    void setReady();
    // Pressed as the player would (also on submit).
    void press();

    void onCreate() override;
    void eachFrame() override;
    void onPointerClick(PointerEvent&) override { press(); }
    bool handlesClick() const override { return true; }
    void onSubmit() override { press(); }

    static void reflect(TypeBuilder<AbilityButton>& t);

private:
    void show();
    AbilityState state_ = AbilityState::Disabled;
    float left_ = 0, total_ = 0;
};

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::AbilityState);
