/*
 * Adds four component types to the registry, VoiceOver among them, each under a string equal to
 * its class name, by which the registry knows it.
 */
#include "localization/LocalizationTypes.h"

#include "localization/LocalizationManager.h"
#include "localization/LocalizationUIText.h"
#include "localization/LocalizationUITextPro.h"
#include "localization/VoiceOver.h"

namespace kz {

void registerLocalizationTypes() {
    registry().add<LocalizationManager>("LocalizationManager");
    registry().add<LocalizationUIText>("LocalizationUIText");
    registry().add<LocalizationUITextPro>("LocalizationUITextPro");
    registry().add<VoiceOver>("VoiceOver");
}

}  // namespace kz
