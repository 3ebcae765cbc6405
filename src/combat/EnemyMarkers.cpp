#include "combat/EnemyMarkers.h"

#include "combat/HudShapes.h"
#include "combat/PlayerShooting.h"
#include "localization/LocalizationManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"
#include "platform/ui/OverlayText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace kz {

namespace {

// The radius of the enemy's sphere shape in the world (a small default without one).
float hullRadius(const GameObject& enemy) {
    if (auto* sphere = enemy.getComponent<SphereCollider>()) {
        const Vec3 s = enemy.transform().lossyScale();
        return sphere->radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    }
    return 5;
}

// The point where a ray from the screen centre along `dir` leaves the rectangle kept `margin`
// pixels inside the screen.
Vec2 edgePoint(Vec2 centre, Vec2 dir, float W, float H, float margin) {
    const float hx = std::max(1.f, W * 0.5f - margin), hy = std::max(1.f, H * 0.5f - margin);
    const float tx = dir.x != 0 ? hx / std::abs(dir.x) : 1e9f;
    const float ty = dir.y != 0 ? hy / std::abs(dir.y) : 1e9f;
    return centre + dir * std::min(tx, ty);
}

Vec2 unit(Vec2 v, Vec2 fallback) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-4f ? v / len : fallback;
}

}  // namespace

void EnemyMarkers::onDisable() { markers_.clear(); }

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
    update(*camera);
    if (!OverlayPainter::active()) return;
    if (inRangeText_.empty()) {
        inRangeText_ = LocalizationManager::instance.GetText("hud_in_range");
        outOfRangeText_ = LocalizationManager::instance.GetText("hud_out_of_range");
    }
    const float scale = static_cast<float>(Screen::height()) / 720.f;
    for (const Marker& m : markers_) draw(m, scale);
}

void EnemyMarkers::update(const Camera& camera) {
    markers_.clear();
    updatedFrame_ = Time::frameCount();
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    const float scale = H / 720.f;
    const Vec2 centre{W * 0.5f, H * 0.5f};
    const float tanY = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float tanX = tanY * (H > 0 ? W / H : 1);
    const Mat4 view = camera.worldToCameraMatrix();
    const Vec3 eye = camera.transform().position();
    // Planets and other solid bodies hide what is behind them; ships and enemies do not.
    const std::uint32_t solid =
        ~Layers::mask({"Ignore Raycast", "UI", "Shootable", "Player", "PlayerCollider", "Enemy", "Effects"});

    const PlayerShooting* shooter = gun.get();
    const GameObject* lockedOne = shooter ? shooter->lockedEnemy() : nullptr;
    for (GameObject* enemy : world().findAllWithTag("Enemy")) {
        if (enemy->destroying() || !enemy->activeInHierarchy()) continue;
        const Vec3 p = enemy->transform().position();
        const float radius = hullRadius(*enemy);
        Marker m;
        m.id = enemy->id();
        m.locked = enemy == lockedOne;
        m.distance = shooter ? shooter->shotDistanceTo(*enemy) : std::max(0.f, glm::length(p - eye) - radius);
        m.inRange = shooter && m.distance <= shooter->range;

        const Vec3 c = Vec3(view * Vec4(p, 1));
        const Vec3 onScreen = camera.worldToScreenPoint(p);
        const bool inView = c.z > camera.nearClipPlane && onScreen.x >= 0 && onScreen.x <= W && onScreen.y >= 0 &&
                            onScreen.y <= H;
        Vec2 arrowDir{0, 0};
        if (inView) {
            // Something solid between the camera and the enemy hides it.
            const Vec3 toEnemy = p - eye;
            const float along = glm::length(toEnemy);
            RaycastHit hit;
            if (along > radius &&
                Physics::raycast(eye, toEnemy / along, hit, along - radius, solid, QueryTriggers::Ignore)) {
                m.hidden = true;
                // Point the way round the body that hides it.
                const Vec3 body = hit.collider ? hit.collider->transform().position() : hit.point;
                const Vec3 b = camera.worldToScreenPoint(body);
                arrowDir = unit(Vec2(onScreen.x - b.x, onScreen.y - b.y), Vec2(0, 1));
            } else {
                m.kind = Marker::Kind::Bracket;
                m.position = {onScreen.x, onScreen.y};
                const float projected = c.z > 0 ? radius / (c.z * tanY) * H : 0;  // diameter in pixels
                m.size = std::max(minBracket * scale, projected * 1.35f);
                markers_.push_back(m);
                continue;
            }
        } else {
            // Off the screen or behind the camera: the direction in the camera's own axes keeps
            // its sign either way.
            arrowDir = unit(Vec2(c.x / tanX, c.y / tanY), Vec2(0, -1));
        }
        m.kind = Marker::Kind::Arrow;
        m.direction = arrowDir;
        m.position = edgePoint(centre, arrowDir, W, H, edgeMargin * scale);
        markers_.push_back(m);
    }
}

void EnemyMarkers::draw(const Marker& m, float scale) {
    const float H = static_cast<float>(Screen::height());
    const Vec2 at{m.position.x, H - m.position.y};  // overlay pixels: y downward
    const Color colour = m.locked ? lockedColor : markerColor;
    const float text = 15 * scale;
    label_ = fmt::format("{} m", static_cast<int>(std::lround(m.distance)));
    if (m.kind == Marker::Kind::Bracket) {
        const float width = (m.locked ? 3.f : 2.f) * scale;
        hud::brackets(at, m.size, width, m.locked && m.inRange, colour);
        const float top = at.y + m.size * 0.5f + 3 * scale;
        drawOverlayLabel({at.x - 60 * scale, top, 120 * scale, text * 1.4f}, label_, text, colour,
                         TextAlignment::UpperCenter);
        if (m.locked)
            drawOverlayLabel({at.x - 90 * scale, top + text * 1.3f, 180 * scale, text * 1.4f},
                             m.inRange ? inRangeText_ : outOfRangeText_, text, colour, TextAlignment::UpperCenter);
        return;
    }
    const Vec2 dir{m.direction.x, -m.direction.y};
    const float len = 24 * scale;
    const Color& c = colour;
    hud::arrow(at, dir, len, c);
    // A hidden enemy's arrow is hollow at its base: a bar across it tells it from one off screen.
    if (m.hidden) hud::line(at - dir * (len * 1.45f) + Vec2(-dir.y, dir.x) * (len * 0.5f),
                            at - dir * (len * 1.45f) - Vec2(-dir.y, dir.x) * (len * 0.5f), 2 * scale, c);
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
