#pragma once

namespace kz {
// Registers every component type of src/localization with the registry (the game calls it at
// start): LocalizationManager, LocalizationUIText, LocalizationUITextPro.
void registerLocalizationTypes();
}  // namespace kz
