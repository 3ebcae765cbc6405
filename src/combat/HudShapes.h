#pragma once
// Line shapes of the combat HUD (markers, arrows, the hit marker), drawn in the overlay pass.
// Points are overlay pixels: origin top-left, y downward.
#include "platform/core/Math.h"

namespace kz::hud {

// A straight stroke of the given width from a to b.
void line(const Vec2& a, const Vec2& b, float width, const Color& color);
// A filled arrow head with its tip at `tip`, pointing along `direction` (unit, overlay axes).
void arrow(const Vec2& tip, const Vec2& direction, float length, const Color& color);
// Corner brackets round a square of side `side` centred at `centre`; `closed` draws the whole
// frame instead of its corners.
void brackets(const Vec2& centre, float side, float width, bool closed, const Color& color);

}  // namespace kz::hud
