/*
 * Starts a scene load from a collider event. Both callbacks lead to load, and onTriggerExitMode
 * lets exactly one of them through, so a single pass through the volume does not request the scene
 * twice.
 */
#include "shell/LO_LoadSceneTrigger.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "shell/LO_LoadingScreen.h"

namespace kz {

void LO_LoadSceneTrigger::onTriggerEnter(Collider& other) {
    if (!onTriggerExitMode) load(other);
}

void LO_LoadSceneTrigger::onTriggerExit(Collider& other) {
    if (onTriggerExitMode) load(other);
}

void LO_LoadSceneTrigger::load(Collider& other) {
    if (onlyLoadWithTag && other.gameObject().tag() != objectTag) return;
    // Set before LoadScene, which picks its template from this static. It is class-wide and keeps
    // its value afterwards, so later loads started elsewhere use it too.
    LO_LoadingScreen::templateName = templateName;
    LO_LoadingScreen::LoadScene(sceneName);
}

void LO_LoadSceneTrigger::reflect(TypeBuilder<LO_LoadSceneTrigger>& t) {
    t.field("onTriggerExit", &LO_LoadSceneTrigger::onTriggerExitMode)
        .field("onlyLoadWithTag", &LO_LoadSceneTrigger::onlyLoadWithTag)
        .field("objectTag", &LO_LoadSceneTrigger::objectTag)
        .field("sceneName", &LO_LoadSceneTrigger::sceneName)
        .field("templateName", &LO_LoadSceneTrigger::templateName);
}

KZ_REGISTER_COMPONENT(LO_LoadSceneTrigger);

}  // namespace kz
