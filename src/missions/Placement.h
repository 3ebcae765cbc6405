#pragma once
// Gliding one placement toward another, as the missions' camera moves and pulls do each frame:
// the position moves linearly and the rotation by normalised linear quaternion interpolation,
// both with the same factor, clamped to 0..1. Called every frame with the frame time as the
// factor, the placement closes a share of the remaining way each frame: a smooth glide that
// slows as it arrives.
namespace kz {

class Transform;

void lerpPlacement(Transform& t1, const Transform& t2, float t);

}  // namespace kz
