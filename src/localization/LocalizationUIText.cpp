/*
 * Asks the class-wide instance for the key's text once, so the label keeps the answer of whichever
 * manager was the instance then; without a label it only warns.
 */
#include "localization/LocalizationUIText.h"

#include "localization/LocalizationManager.h"

#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace kz {

void LocalizationUIText::beforeFirstFrame() {
    Text* label = getComponent<Text>();
    if (!label) {
        log::warning("LocalizationUIText on \"{}\": the object has no Text label; key \"{}\" is not shown",
                     gameObject().path(), key);
        return;
    }
    label->setText(LocalizationManager::instance.GetText(key));
}

KZ_REGISTER_COMPONENT(LocalizationUIText);

}  // namespace kz
