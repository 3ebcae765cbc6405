#pragma once
// What the scripted pilot sees: only what the screen shows a player. The enemies' markers
// (brackets and edge arrows, as drawn), the aiming pointer, the crosshair and whether it shows
// a lock, the gun's temperature read-out and overheat warning, and whether the flight HUD is up
// at all (not while a briefing, a pause or an end window covers the game).
//
// The objectives' markers (diamonds and edge chevrons with their labels) are read the same way,
// and the player's own ship where the picture shows it.
// A mission whose strategy needs more of the screen (a counter, say) adds it here, read from
// the HUD element that shows it, never from the game's inner state.
#include "combat/EnemyMarkers.h"
#include "missions/ObjectiveMarkers.h"
#include "platform/core/Math.h"

#include <optional>
#include <vector>

namespace kz {
class World;
}

namespace kz::pilot {

struct Sight {
    double time = 0;        // unscaled seconds when it was seen
    bool flying = false;    // the flight HUD is on screen and no window covers the game
    Vec2 screen{0, 0};      // width and height in pixels
    Vec2 pointer{0, 0};     // the aiming pointer's picture, pixels from the bottom left
    std::optional<Vec2> crosshair;  // the crosshair's centre
    bool locked = false;            // the lock indicator shows
    std::optional<float> gunTemperature;  // as the read-out says, °C
    bool overheated = false;              // the overheat warning shows
    std::vector<EnemyMarkers::Marker> enemies;
    std::vector<ObjectiveMarkers::Marker> objectives;  // the mission's objective markers, as drawn
    // Where the player's own ship shows, and how big (its length in pixels on a 720-line
    // screen), while it is in the view: large just below the centre behind the chase camera,
    // small or gone when a mission's own camera has the view.
    std::optional<Vec2> ship;
    float shipSize = 0;

    const EnemyMarkers::Marker* enemy(unsigned long long id) const;
};

Sight look(World& world, double now);

}  // namespace kz::pilot
