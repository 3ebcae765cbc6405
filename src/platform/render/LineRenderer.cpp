/*
 * Keeps a line's points and look as reflected fields, with range-checked access by index. Room
 * must be made with setPositionCount first, since setPosition does not grow the list.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Engine.h"

namespace kz {

LineRenderer::LineRenderer() = default;
LineRenderer::~LineRenderer() = default;

void LineRenderer::reflect(TypeBuilder<LineRenderer>& t) {
    reflectRenderer(t);
    t.field("positions", &LineRenderer::positions)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("loop", &LineRenderer::loop)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor);
}

ComponentRange<LineRenderer> LineRenderer::instances() { return allComponents<LineRenderer>(); }

// A negative count empties the line. Growing from 2 to 4 keeps points 0 and 1 and puts 2 and 3 at
// the origin.
void LineRenderer::setPositionCount(int count) { positions.resize(count < 0 ? 0 : static_cast<size_t>(count), Vec3(0)); }

void LineRenderer::setPosition(int index, const Vec3& p) {
    if (index < 0 || index >= positionCount()) {
        log::warning("LineRenderer on \"{}\": point {} is out of range (0..{})", gameObject().name(), index,
                     positionCount() - 1);
        return;
    }
    positions[index] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
    // A bad index yields the origin without a warning, so callers can't tell it from a real point
    // there.
    return index >= 0 && index < positionCount() ? positions[index] : Vec3(0);
}

KZ_REGISTER_COMPONENT(LineRenderer);

}  // namespace kz
