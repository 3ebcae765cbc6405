/*
 * Plays camera shakes from one shared preset. The handle in shakeInstance is the only record of a
 * sustained shake: null means none, and the toggle decides by it.
 */
#include "shell/SceneEvents.h"

namespace kz {

void SceneEvents::ShakeOnce() {
    if (GameObject* from = fromPosition.get())
        CameraShake::shakeAllFromPoint(from->transform().position(), fromPositionDistance, shakePreset);
    else
        CameraShake::shakeAllSeparate(shakePreset);
}

void SceneEvents::UIToggleShake(bool) {
    if (shakeInstance) {
        shakeInstance->stop(shakePreset.fadeOut, true);
        // Dropped right after the stop, so the next toggle starts a new shake instead of stopping
        // this one again.
        shakeInstance.reset();
    } else {
        shakeInstance = CameraShake::startShake(shakePreset);
    }
}

void SceneEvents::UITogglePause(bool) {
    // Without a sustained shake there is nothing to pause, and the call does nothing.
    if (shakeInstance) shakeInstance->togglePaused(0.1f);
}

void SceneEvents::reflect(TypeBuilder<SceneEvents>& t) {
    // The sustained shake is a running effect, not a value: it is not listed with the fields.
    t.field("shakePreset", &SceneEvents::shakePreset)
        .field("fromPosition", &SceneEvents::fromPosition)
        .field("fromPositionDistance", &SceneEvents::fromPositionDistance)
        .op("ShakeOnce", &SceneEvents::ShakeOnce)
        .op("UIToggleShake", &SceneEvents::UIToggleShake)
        .op("UITogglePause", &SceneEvents::UITogglePause);
}

KZ_REGISTER_COMPONENT(SceneEvents);

}  // namespace kz
