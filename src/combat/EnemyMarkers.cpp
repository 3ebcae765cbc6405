/*
 * Rebuilds a list of enemy markers in each overlay pass and then paints it. update() turns every
 * active enemy into a Marker using the camera, the gun's lock and the hull radius; draw() only
 * reads that list. The list is stamped with the frame number, which lets markers() tell current
 * data from stale data. Marker positions have y upward, so draw() flips them for the overlay.
 */
#include "combat/EnemyMarkers.h"

#include "combat/HudShapes.h"
#include "combat/ScreenMarks.h"
#include "combat/PlayerShooting.h"
#include "localization/LocalizationManager.h"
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

// Without this, markers() could still hand out the last list in the frame after the component is
// switched off.
void EnemyMarkers::onDisable() { markers_.clear(); }

// A list stamped in frame 10 is returned in frames 10 and 11; from 12 on the caller gets the empty
// one. The reference points at the live list, which the next overlay pass refills.
const std::vector<EnemyMarkers::Marker>& EnemyMarkers::markers() const {
    static const std::vector<Marker> none;
    // Drawn in this frame's overlay pass, or (read before it) in the last one.
    return Time::frameCount() - updatedFrame_ <= 1 ? markers_ : none;
}

void EnemyMarkers::onOverlayDraw() {
    Camera* camera = Camera::main();
    if (!camera) {
        markers_.clear();
        return;
    }
    // Must come before the painter check, so the list is also filled when nothing can be painted.
    update(*camera);
    if (!OverlayPainter::active()) return;
    if (inRangeText_.empty()) {
        inRangeText_ = LocalizationManager::instance.GetText("hud_in_range");
        outOfRangeText_ = LocalizationManager::instance.GetText("hud_out_of_range");
    }
    // Sizes are laid out for 720 lines: on a 1080-line screen the scale is 1.5, and a 34-pixel
    // bracket minimum becomes 51.
    const float scale = static_cast<float>(Screen::height()) / 720.f;
    for (const Marker& m : markers_) draw(m, scale);
}

void EnemyMarkers::update(const Camera& camera) {
    markers_.clear();
    updatedFrame_ = Time::frameCount();
    const float scale = static_cast<float>(Screen::height()) / 720.f;
    const Vec3 eye = camera.transform().position();
    const PlayerShooting* shooter = gun.get();
    // Null without a gun or a lock, and then no enemy compares as locked.
    const GameObject* lockedOne = shooter ? shooter->lockedEnemy() : nullptr;
    world().findAllWithTag("Enemy", enemies_);
    for (GameObject* enemy : enemies_) {
        if (enemy->destroying() || !enemy->activeInHierarchy()) continue;
        const Vec3 p = enemy->transform().position();
        const float radius = hullRadiusOf(*enemy);
        Marker m;
        m.id = enemy->id();
        m.locked = enemy == lockedOne;
        // Without a gun the distance runs from the camera to the hull: a centre 100 away with
        // radius 8 gives 92, and a camera inside the radius gives 0 instead of a negative number.
        m.distance = shooter ? shooter->shotDistanceTo(*enemy) : std::max(0.f, glm::length(p - eye) - radius);
        // Without a gun no enemy counts as in range.
        m.inRange = shooter && m.distance <= shooter->range;
        const ScreenMark at = screenMarkOf(camera, p, radius, minBracket * scale, edgeMargin * scale);
        m.kind = at.framed ? Marker::Kind::Bracket : Marker::Kind::Arrow;
        m.position = at.position;
        m.direction = at.direction;
        m.size = at.size;
        m.hidden = at.hidden;
        markers_.push_back(m);
    }
}

void EnemyMarkers::draw(const Marker& m, float scale) {
    const float H = static_cast<float>(Screen::height());
    // On a 720-line screen a marker at y 100 from the bottom is painted at 620 from the top.
    const Vec2 at{m.position.x, H - m.position.y};  // overlay pixels: y downward
    const Color colour = m.locked ? lockedColor : markerColor;
    const float text = 15 * scale;
    label_ = fmt::format("{} m", static_cast<int>(std::lround(m.distance)));
    if (m.kind == Marker::Kind::Bracket) {
        const float width = (m.locked ? 3.f : 2.f) * scale;
        // The flag that closes the frame needs both the lock and the range, so an unlocked enemy
        // within range still gets open corners.
        hud::brackets(at, m.size, width, m.locked && m.inRange, colour);
        const float top = at.y + m.size * 0.5f + 3 * scale;
        drawOverlayLabel({at.x - 60 * scale, top, 120 * scale, text * 1.4f}, label_, text, colour,
                         TextAlignment::UpperCenter);
        if (m.locked)
            drawOverlayLabel({at.x - 90 * scale, top + text * 1.3f, 180 * scale, text * 1.4f},
                             m.inRange ? inRangeText_ : outOfRangeText_, text, colour, TextAlignment::UpperCenter);
        return;
    }
    // The direction needs the same flip as the position, or arrows would point down for enemies
    // above.
    const Vec2 dir{m.direction.x, -m.direction.y};
    const float len = 24 * scale;
    const Color& c = colour;
    hud::arrow(at, dir, len, c);
    // A hidden enemy's arrow is hollow at its base: a bar across it tells it from one off screen.
    if (m.hidden) hud::line(at - dir * (len * 1.45f) + Vec2(-dir.y, dir.x) * (len * 0.5f),
                            at - dir * (len * 1.45f) - Vec2(-dir.y, dir.x) * (len * 0.5f), 2 * scale, c);
    // The label sits behind the arrow, clear of the bar: at scale 1 the bar is 34.8 pixels back
    // from the tip and the text centre 57.6.
    const Vec2 textAt = at - dir * (len * 2.4f);
    drawOverlayLabel({textAt.x - 50 * scale, textAt.y - text * 0.7f, 100 * scale, text * 1.4f}, label_, text, c,
                     TextAlignment::MiddleCenter);
}

void EnemyMarkers::reflect(TypeBuilder<EnemyMarkers>& t) {
    t.field("gun", &EnemyMarkers::gun)
        .field("markerColor", &EnemyMarkers::markerColor)
        .field("lockedColor", &EnemyMarkers::lockedColor)
        .field("minBracket", &EnemyMarkers::minBracket)
        .field("edgeMargin", &EnemyMarkers::edgeMargin);
}

KZ_REGISTER_COMPONENT(EnemyMarkers);

}  // namespace kz
