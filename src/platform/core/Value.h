#pragma once
// The one optional argument of a named operation (delayed calls, messages, UI and animation
// events, the runner's input script).
#include <string>
#include <variant>

namespace kz {

class GameObject;

using Arg = std::variant<std::monostate, bool, int, float, std::string, GameObject*>;

inline bool hasArg(const Arg& a) { return !std::holds_alternative<std::monostate>(a); }
std::string describe(const Arg& a);

}  // namespace kz
