/*
 * The toast is requested on every call, even when the button has no sound or is still playing it
 * from an earlier press.
 */
#include "combat/TechRefusal.h"

#include "localization/LocalizationManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/packages/Toast.h"

namespace kz {

void refuseTech(GameObject& button) {
    if (AudioSource* s = button.getComponent<AudioSource>(); s && !s->isPlaying()) s->play();
    Toast::show(LocalizationManager::Instance().GetText("not_ready"), 2, ToastPosition::Center);
}

}  // namespace kz
