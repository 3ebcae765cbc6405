#pragma once
// What a technology button does when pressed while it cannot act: the refusal sound on the
// button (if it has one and it is not already playing) and the "not_ready" toast in the centre
// of the screen for two seconds.
namespace kz {

class GameObject;

void refuseTech(GameObject& button);

}  // namespace kz
