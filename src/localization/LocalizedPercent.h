#pragma once
// A share (1 = 100 %) as a percentage written the language's own way: "40%" in English, "%40"
// in Turkish. The pattern is the string tables' "value_percent", with {0} for the number.
#include <string>

namespace kz {

std::string localizedPercent(float share);

}  // namespace kz
