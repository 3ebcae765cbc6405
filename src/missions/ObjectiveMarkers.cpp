/*
 * Rebuilds the list of objective markers in each overlay pass and then paints it. update projects
 * every showing ObjectiveMarker to the screen, thins out the arrows and leaves two parallel
 * vectors, markers_ and colours_, in which one index means one objective; draw takes a pair from
 * them. Readers get the same list through markers(), which checks its age by updatedFrame_.
 */
#include "missions/ObjectiveMarkers.h"

#include "combat/HudShapes.h"
#include "combat/ScreenMarks.h"
#include "localization/LocalizationManager.h"
#include "missions/ObjectiveMarker.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"
#include "platform/ui/OverlayText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace kz {

void ObjectiveMarkers::onDisable() {
    markers_.clear();
    colours_.clear();
}

// One frame of age is allowed, so code that runs before the overlay pass still sees the previous
// frame's list. A list made in frame 100 is returned in 100 and 101 and is empty from 102 on, as
// when the pass stops running.
const std::vector<ObjectiveMarkers::Marker>& ObjectiveMarkers::markers() const {
    static const std::vector<Marker> none;
    return Time::frameCount() - updatedFrame_ <= 1 ? markers_ : none;
}

void ObjectiveMarkers::onOverlayDraw() {
    Camera* camera = Camera::main();
    if (!camera) {
        markers_.clear();
        colours_.clear();
        return;
    }
    // Must come before the painter check: the list is wanted even when nothing can be painted.
    update(*camera);
    if (!OverlayPainter::active()) return;
    // Sizes are given for 720 lines; at 1080 the scale is 1.5, so a minSize of 26 becomes 39
    // pixels.
    const float scale = static_cast<float>(Screen::height()) / 720.f;
    for (size_t k = 0; k < markers_.size(); ++k) draw(markers_[k], colours_[k], scale);
}

void ObjectiveMarkers::update(const Camera& camera) {
    markers_.clear();
    colours_.clear();
    updatedFrame_ = Time::frameCount();
    const float scale = static_cast<float>(Screen::height()) / 720.f;
    const GameObject* ship = world().findWithTag("Player");
    const Vec3 from = ship ? ship->transform().position() : camera.transform().position();
    world().forEachObjectOfType<ObjectiveMarker>([&](ObjectiveMarker* target) {
        if (!target->shows()) return false;
        const Vec3 p = target->transform().position();
        const float radius = target->hull();
        const ScreenMark at = screenMarkOf(camera, p, radius, minSize * scale, edgeMargin * scale);
        Marker m;
        m.id = target->gameObject().id();
        m.kind = at.framed ? Marker::Kind::Diamond : Marker::Kind::Arrow;
        m.position = at.position;
        m.direction = at.direction;
        m.size = at.size;
        m.hidden = at.hidden;
        // Measured to the hull and held at 0 inside it: with radius 10, a centre 50 away gives 40
        // and one 5 away gives 0.
        m.distance = std::max(0.f, glm::length(p - from) - radius);
        m.label = target->label;
        markers_.push_back(std::move(m));
        colours_.push_back(target->color);
        return false;
    });
    // Off the screen only the nearest of each kind keeps its chevron: eight stones round a planet
    // behind the ship are one way to turn, not eight labels along the edge.
    std::vector<bool> keep(markers_.size(), true);
    // An arrow is dropped if another with the same label is nearer. At equal distance the lower
    // index wins; without that rule two equal arrows would remove each other and the group would
    // vanish. The flags are finished before anything moves, since the comparison needs all labels
    // intact.
    for (size_t a = 0; a < markers_.size(); ++a)
        for (size_t b = 0; b < markers_.size(); ++b)
            if (a != b && markers_[a].kind == Marker::Kind::Arrow && markers_[b].kind == Marker::Kind::Arrow &&
                markers_[a].label == markers_[b].label &&
                (markers_[b].distance < markers_[a].distance || (markers_[b].distance == markers_[a].distance && b < a)))
                keep[a] = false;
    // Closes the gaps in place and in order, moving both vectors alike so colours stay with their
    // markers: keep = yes, no, yes moves entry 2 to slot 1 and leaves a length of 2. The out != k
    // test avoids moving an entry onto itself.
    size_t out = 0;
    for (size_t k = 0; k < markers_.size(); ++k) {
        if (!keep[k]) continue;
        if (out != k) {
            markers_[out] = std::move(markers_[k]);
            colours_[out] = colours_[k];
        }
        ++out;
    }
    markers_.resize(out);
    colours_.resize(out);
}

void ObjectiveMarkers::draw(const Marker& m, const Color& colour, float scale) {
    const float H = static_cast<float>(Screen::height());
    const Vec2 at{m.position.x, H - m.position.y};  // overlay pixels: y downward
    const float text = 15 * scale;
    const std::string name = LocalizationManager::instance.GetText(m.label);
    text_ = fmt::format("{} m", static_cast<int>(std::lround(m.distance)));
    if (m.kind == Marker::Kind::Diamond) {
        // m.size is the full width, so the corners lie half of it from the centre.
        const float h = m.size * 0.5f, width = 2 * scale;
        const Vec2 top = at + Vec2(0, -h), right = at + Vec2(h, 0), bottom = at + Vec2(0, h), left = at + Vec2(-h, 0);
        hud::line(top, right, width, colour);
        hud::line(right, bottom, width, colour);
        hud::line(bottom, left, width, colour);
        hud::line(left, top, width, colour);
        drawOverlayLabel({at.x - 110 * scale, at.y - h - text * 1.5f, 220 * scale, text * 1.4f}, name, text, colour,
                         TextAlignment::LowerCenter);
        drawOverlayLabel({at.x - 60 * scale, at.y + h + 3 * scale, 120 * scale, text * 1.4f}, text_, text, colour,
                         TextAlignment::UpperCenter);
        return;
    }
    // Off the screen: an open chevron (not the enemies' filled arrow) with the label and distance.
    const Vec2 dir{m.direction.x, -m.direction.y};
    // dir had its y turned over to match the overlay; side is at right angles to it and spreads
    // the chevron's two arms.
    const Vec2 side{-dir.y, dir.x};
    const float len = 18 * scale;
    Color c = colour;
    // An objective hidden behind something is drawn fainter, its text included: alpha 0.95 becomes
    // 0.665.
    if (m.hidden) c.a *= 0.7f;
    hud::line(at, at - dir * len + side * (len * 0.7f), 3 * scale, c);
    hud::line(at, at - dir * len - side * (len * 0.7f), 3 * scale, c);
    // The text sits behind the tip, against the pointing direction, 18 * 3.2 = 57.6 pixels at
    // scale 1, which clears the arms.
    const Vec2 textAt = at - dir * (len * 3.2f);
    drawOverlayLabel({textAt.x - 110 * scale, textAt.y - text * 1.4f, 220 * scale, text * 1.4f}, name, text, c,
                     TextAlignment::MiddleCenter);
    drawOverlayLabel({textAt.x - 60 * scale, textAt.y, 120 * scale, text * 1.4f}, text_, text, c,
                     TextAlignment::MiddleCenter);
}

void ObjectiveMarkers::reflect(TypeBuilder<ObjectiveMarkers>& t) {
    t.field("minSize", &ObjectiveMarkers::minSize).field("edgeMargin", &ObjectiveMarkers::edgeMargin);
}

KZ_REGISTER_COMPONENT(ObjectiveMarkers);

}  // namespace kz
