#pragma once
// Where a thing in the world shows on the screen, for the HUD's markers: inside the view a
// point to frame (with the size of its hull in pixels), else — off the screen, behind the
// camera or hidden behind something solid such as a planet — the point at the screen's edge
// that an arrow toward it starts from. Screen pixels, origin bottom-left.
#include "platform/core/Math.h"

#include <cstdint>

namespace kz {

class Camera;
class GameObject;

struct ScreenMark {
    bool framed = false;   // in the view and not hidden: `position` is the thing itself
    bool hidden = false;   // in the view but behind something solid
    Vec2 position{0, 0};   // the thing, or the arrow's tip at the edge
    Vec2 direction{0, 0};  // arrows: unit vector on the screen toward the thing
    float size = 0;        // framed: the hull's diameter in pixels, at least `minSize`
};

// `radius` is the thing's hull in world units; `minSize` and `edgeMargin` are pixels.
ScreenMark screenMarkOf(const Camera& camera, const Vec3& position, float radius, float minSize, float edgeMargin);

// The radius of an object's sphere shape in the world (`fallback` without one).
float hullRadiusOf(const GameObject& go, float fallback = 5);

// Layers whose shapes hide what is behind them from the markers: everything but ships,
// enemies, effects, the UI and what rays ignore.
std::uint32_t markerSolidLayers();

}  // namespace kz
