#pragma once
// Small rotation helpers the camera components share.
#include "platform/core/Math.h"

namespace kz {

// The rotation whose forward (+Z) points along `forward` with its up as close to `up` as it
// can be. A zero direction has no rotation: `fallback` is returned.
Quat lookRotation(const Vec3& forward, const Vec3& up, const Quat& fallback);

// Spherical interpolation of rotations with the factor limited to 0..1.
Quat slerpClamped(const Quat& from, const Quat& to, float t);

}  // namespace kz
