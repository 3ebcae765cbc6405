#pragma once
// Where UI elements are on screen. Rectangles come from the canvas down through each
// RectTransform; an object under a canvas without a RectTransform takes its parent's
// rectangle. Screen rectangles are pixels, origin bottom-left.
#include "platform/ui/RectTransform.h"

#include <array>
#include <optional>

namespace kz {

class Canvas;
class GameObject;

// The nearest canvas at or above the object.
Canvas* canvasOf(const GameObject& go);
// The element's rectangle in canvas units, or none when it is not under a canvas.
std::optional<UiRect> canvasRectOf(const GameObject& go);
// The same in screen pixels.
std::optional<UiRect> screenRectOf(const GameObject& go);
// Moves a UI element so that its pivot sits at a screen point (pixels, origin bottom-left), the
// way a label follows something in the 3D view. False, and nothing moved, when it is not under a
// canvas.
bool placeAtScreenPoint(GameObject& go, Vec2 screen);
// The alpha of the canvas groups above and at the object, multiplied.
float groupAlphaOf(const GameObject& go);
// False when a canvas group at or above it lets pointers through.
bool blocksRaycasts(const GameObject& go);

// An element turned about the view axis (its own z rotation, counter-clockwise on screen for
// positive angles, as the flight HUD's horizon) is drawn turned about its pivot.
// Its turn in degrees, -180..180.
float screenTurnOf(const GameObject& go);
// The corners of a rectangle turned about its pivot (fractions of the rectangle): bottom-left,
// bottom-right, top-right, top-left, in the rectangle's own units (origin bottom-left).
std::array<Vec2, 4> turnedCorners(const UiRect& rect, Vec2 pivot, float degrees);
// The element's corners on screen as it is drawn (pixels, origin bottom-left), or none.
std::optional<std::array<Vec2, 4>> screenCornersOf(const GameObject& go);

}  // namespace kz
