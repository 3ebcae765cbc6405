#pragma once
// Named operations called by name: on one component, as a message to every component of an
// object, or upwards through its parents. A message needs no receiver.
#include "platform/core/Value.h"

#include <string_view>

namespace kz {

class Component;
class GameObject;

// Calls the named operation on one component; false (with the reason) if it cannot.
bool callOperation(Component& target, std::string_view operation, const Arg& arg, std::string& error);
// Every component of an active object that has the operation; returns how many received it.
int sendMessage(GameObject& go, std::string_view operation, const Arg& arg = {});
int sendMessageUpwards(GameObject& go, std::string_view operation, const Arg& arg = {});

}  // namespace kz
