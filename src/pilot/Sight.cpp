/*
 * Takes one snapshot of the screen per call, copying markers and read-outs into a Sight that the
 * pilot can keep and act on later. The time, screen size and pointer are filled in first; the rest
 * is read only while the gun's crosshair shows and no window is up. Otherwise flying stays false
 * and the pilot lets go of its keys.
 */
#include "pilot/Sight.h"

#include "combat/PlayerShooting.h"
#include "flight/CustomP.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/ScreenWindow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include <charconv>
#include <cmath>

namespace kz::pilot {

namespace {

bool shows(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

// About the length of the player's ships, metres: what their picture's size is reckoned from.
constexpr float kShipLength = 9;

// The number at the start of a read-out such as "-20 °C".
std::optional<float> numberIn(const std::string& text) {
    float v = 0;
    const char* end = text.data() + text.size();
    // Parsing stops at the first character that is no part of the number, so "-20 °C" gives -20;
    // text that starts with anything else, or is empty, gives none.
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p == text.data()) return std::nullopt;
    return v;
}

}  // namespace

// The result points into this Sight's own list, so it must not outlive the Sight or a change to
// the list.
const EnemyMarkers::Marker* Sight::enemy(unsigned long long id) const {
    for (const auto& m : enemies)
        if (m.id == id) return &m;
    return nullptr;
}

Sight look(World& world, double now) {
    Sight s;
    s.time = now;
    s.screen = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    s.pointer = CustomP::pointerPosition;
    PlayerShooting* gun = world.findObjectOfType<PlayerShooting>();
    if (!gun || !shows(gun->nisangah) || ScreenWindow::anyUp(world)) return s;
    s.flying = true;
    if (auto r = screenRectOf(*gun->nisangah)) s.crosshair = r->center();
    s.locked = shows(gun->kilit_text);
    if (shows(gun->TempText))
        if (auto* label = gun->TempText->getComponent<TextLabel>()) s.gunTemperature = numberIn(label->text);
    s.overheated = shows(gun->OverHeat);
    if (auto* markers = world.findObjectOfType<EnemyMarkers>()) s.enemies = markers->markers();
    if (auto* markers = world.findObjectOfType<ObjectiveMarkers>()) s.objectives = markers->markers();
    const Camera* camera = Camera::main();
    if (const GameObject* ship = world.findWithTag("Player"); ship && camera) {
        const Vec3 at = camera->worldToScreenPoint(ship->transform().position());
        const float tanHalf = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
        // A point behind the camera can still project to coordinates within the screen, so the
        // depth is checked too.
        if (at.z > 0 && at.x >= 0 && at.y >= 0 && at.x <= s.screen.x && at.y <= s.screen.y && tanHalf > 0) {
            s.ship = Vec2(at.x, at.y);
            // 360 is half of 720 lines: with tanHalf 0.5 and depth 108 the size is 9 / 54 * 360 =
            // 60, the least that Mission 3 takes for the chase view.
            s.shipSize = kShipLength / (at.z * tanHalf) * 360.f;
        }
    }
    return s;
}

}  // namespace kz::pilot
