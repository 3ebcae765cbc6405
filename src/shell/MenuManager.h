#pragma once
// The main menu's panels. Only the settings panel is driven by code: its animation
// controller's bool "open" shows it; the back key closes it.
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class MenuManager : public Component {
public:
    Ref<GameObject> settingsMenu, missionsMenu, upgradeMenu, achievementsMenu, dailySpinMenu;

    void beforeFirstFrame() override;
    void eachFrame() override;

    void ToggleSettingsMenu();

    static void reflect(TypeBuilder<MenuManager>& t);

private:
    Ref<Animator> animatorsettingsMenu, animatormissionsMenu, animatorupgradeMenu, animatorachievementsMenu,
        animatordailySpinMenu;
    bool isOpen = false;
};

}  // namespace kz
