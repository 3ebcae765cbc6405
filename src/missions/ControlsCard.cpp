/*
 * Shows the control hints for the input device used last, and hides itself at the start if the
 * store already holds a value under seenKey.
 */
#include "missions/ControlsCard.h"

#include "localization/LocalizationManager.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Text.h"

namespace kz {

void ControlsCard::beforeFirstFrame() {
    if (!seenKey.empty()) {
        if (store().getInt(seenKey, 0) != 0) {
            gameObject().setActive(false);
            return;
        }
        // Marked as soon as the card appears, not when it is closed. With an empty seenKey nothing
        // is stored and the card shows every time.
        store().setInt(seenKey, 1);
    }
    // Fills in the text before the first frame; shownDevice_ starts at -1, so this call writes it.
    eachFrame();
}

void ControlsCard::eachFrame() {
    const InputDevice device = Input::lastDevice();
    if (static_cast<int>(device) == shownDevice_) return;
    shownDevice_ = static_cast<int>(device);
    const std::string& key = device == InputDevice::Touch ? touchKey : device == InputDevice::GamePad ? padKey : keyboardKey;
    if (Text* t = body.get()) t->text = LocalizationManager::instance.GetText(key);
}

void ControlsCard::reflect(TypeBuilder<ControlsCard>& t) {
    t.field("body", &ControlsCard::body)
        .field("keyboardKey", &ControlsCard::keyboardKey)
        .field("touchKey", &ControlsCard::touchKey)
        .field("padKey", &ControlsCard::padKey)
        .field("seenKey", &ControlsCard::seenKey);
}

KZ_REGISTER_COMPONENT(ControlsCard);

}  // namespace kz
