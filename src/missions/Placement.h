#pragma once
// Gliding one placement toward another, as the missions' camera moves and pulls do each frame:
// the position moves linearly and the rotation by normalised linear quaternion interpolation,
// both with the same factor, clamped to 0..1. Called every frame with the frame time as the
// factor, the placement closes a share of the remaining way each frame: a smooth glide that
// slows as it arrives.
namespace kz {

class GameObject;
class Transform;

void lerpPlacement(Transform& t1, const Transform& t2, float t);

// Puts `item` where `place` is. On the HUD that is the place's anchors, pivot and offset (so the
// item stays there at every screen shape); elsewhere its world position. The missions move the
// health bar to their own place on the HUD this way.
void putAt(GameObject& item, const GameObject& place);

}  // namespace kz
