/*
 * Looks up the panels' animators once before the first frame, then lets the back key and a named
 * operation switch the settings panel. The animator's "open" bool is the state that counts: both
 * paths read it afresh at the moment of use, so a change made to it elsewhere is respected.
 */
#include "shell/MenuManager.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace kz {

namespace {
// An unset panel, or one without an Animator, gives an empty Ref, so a scene may leave panels out.
Ref<Animator> controllerOf(const Ref<GameObject>& panel) {
    GameObject* go = panel.get();
    return Ref<Animator>(go ? go->getComponent<Animator>() : nullptr);
}
}  // namespace

void MenuManager::beforeFirstFrame() {
    animatorsettingsMenu = controllerOf(settingsMenu);
    animatormissionsMenu = controllerOf(missionsMenu);
    animatorupgradeMenu = controllerOf(upgradeMenu);
    animatorachievementsMenu = controllerOf(achievementsMenu);
    animatordailySpinMenu = controllerOf(dailySpinMenu);
}

void MenuManager::eachFrame() {
    // Acts only while the panel is open, so this key can close the panel but never open it.
    if (Input::getKeyDown(Key::Escape))
        if (Animator* a = animatorsettingsMenu.get(); a && a->getBool("open")) ToggleSettingsMenu();
}

void MenuManager::ToggleSettingsMenu() {
    if (!settingsMenu.get()) return;
    Animator* a = animatorsettingsMenu.get();
    if (!a) a = settingsMenu.get()->getComponent<Animator>();  // toggled before the first frame
    if (!a) return;
    isOpen = a->getBool("open");
    // Writes the opposite of what was just read: false becomes true and the panel opens, true
    // becomes false and it closes.
    a->setBool("open", !isOpen);
}

void MenuManager::reflect(TypeBuilder<MenuManager>& t) {
    t.field("settingsMenu", &MenuManager::settingsMenu)
        .field("missionsMenu", &MenuManager::missionsMenu)
        .field("upgradeMenu", &MenuManager::upgradeMenu)
        .field("achievementsMenu", &MenuManager::achievementsMenu)
        .field("dailySpinMenu", &MenuManager::dailySpinMenu)
        .state("animatorsettingsMenu", &MenuManager::animatorsettingsMenu)
        .state("animatormissionsMenu", &MenuManager::animatormissionsMenu)
        .state("animatorupgradeMenu", &MenuManager::animatorupgradeMenu)
        .state("animatorachievementsMenu", &MenuManager::animatorachievementsMenu)
        .state("animatordailySpinMenu", &MenuManager::animatordailySpinMenu)
        .state("isOpen", &MenuManager::isOpen)
        .op("ToggleSettingsMenu", &MenuManager::ToggleSettingsMenu);
}

KZ_REGISTER_COMPONENT(MenuManager);

}  // namespace kz
