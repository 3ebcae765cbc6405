#pragma once
// What the two virtual pointers (CustomP and CustomPointer) share: the screen centre and the
// dead-zone square, the deltas of their input sources, the pull back to the centre, the clamp
// to the screen and the drawing of the pointer picture. Positions are screen pixels with the
// origin at the bottom left.
#include "platform/core/Math.h"

namespace kz {

class Texture;

namespace pointer {

// (W/2, H/2) in whole pixels: with an odd width the half drops the odd pixel.
Vec2 screenCentre();

// The dead-zone square around the centre: left edge, bottom edge, width, height.
Vec4 deadZoneSquare(float radius);
// The square holds its left and bottom edges, not its right and top ones.
bool inside(const Vec4& square, Vec2 p);

// The mouse source: ("Mouse X", "Mouse Y") × sensitivity, the vertical negated on request.
Vec2 mouseDelta(float sensitivity, bool invertY);
// The game-pad source: each stick axis cubed with its sign kept (h × h²), × modifier, so
// small deflections steer finely (half deflection gives an eighth of the full step).
Vec2 gamepadDelta(float modifier, bool invertY);

// The pull back to the centre while the pointer is outside the dead zone: at once when the
// stick rests and snapping is on, else by linear interpolation with factor centreSpeed × dt.
void returnToCentre(Vec2& position, const Vec4& deadZone, bool instantSnapping, float centreSpeed, float dt);

// Keeps the position on the screen: x in 0..W, y in 0..H.
void clampToScreen(Vec2& position);

// Draws the picture centred on the position (or on the screen centre when centreLock).
void draw(const Texture& picture, Vec2 position, bool centreLock);

}  // namespace pointer
}  // namespace kz
