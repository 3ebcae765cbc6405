/*
 * Does for a RichText label what LocalizationUIText does for a Text label: one lookup through the
 * class-wide instance, or a warning when the object has no label.
 */
#include "localization/LocalizationUITextPro.h"

#include "localization/LocalizationManager.h"

#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace kz {

void LocalizationUITextPro::beforeFirstFrame() {
    RichText* label = getComponent<RichText>();
    if (!label) {
        log::warning("LocalizationUITextPro on \"{}\": the object has no RichText label; key \"{}\" is not shown",
                     gameObject().path(), key);
        return;
    }
    label->setText(LocalizationManager::instance.GetText(key));
}

KZ_REGISTER_COMPONENT(LocalizationUITextPro);

}  // namespace kz
