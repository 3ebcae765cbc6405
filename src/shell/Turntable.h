#pragma once
// What the hangar does with its turntable: put a model copy on it, take one or all off. (In the
// shell, below the hangar, since the shell's menu clears the turntable too.)
namespace kz {

class GameObject;

// A copy of the model template on the turntable, at its place with the template's own
// rotation and the given uniform scale.
GameObject& placeOnTurntable(GameObject& turntable, const GameObject& model, float scale);
// Removes every child (at the end of the frame).
void clearTurntable(GameObject& turntable);
// Removes the first child not already on its way out (so two removals in one frame take two).
void removeFirstChild(GameObject& turntable);

}  // namespace kz
