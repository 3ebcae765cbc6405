/*
 * Rounds a share to a whole percentage, 0.125 giving 13, and puts it in place of the pattern's
 * first {0}.
 */
#include "localization/LocalizedPercent.h"

#include "localization/LocalizationManager.h"

#include <cmath>

namespace kz {

std::string localizedPercent(float share) {
    std::string pattern = LocalizationManager::instance.GetText("value_percent");
    const std::string number = std::to_string(std::lround(share * 100));
    const size_t at = pattern.find("{0}");
    // Also covers a missing pattern text.
    if (at == std::string::npos) return number + "%";
    return pattern.replace(at, 3, number);
}

}  // namespace kz
