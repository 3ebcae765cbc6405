#pragma once
// Where the enemies are, drawn over the 3D view: corner brackets round every enemy in sight
// with its distance under them, and an arrow at the edge of the screen, with the distance, for
// every enemy off screen, behind the camera or hidden behind a planet. The enemy the gun has
// locked is drawn bold, and whether the gun reaches it shows in the bracket's shape (a closed
// frame in range, corners only out of range) and in a word under it, not by colour alone.
//
// The markers are computed in each overlay pass (also headless, where nothing is drawn), after
// the cameras have moved, and kept in markers(): what the player sees of the enemies. The
// scripted pilot reads them. A hidden HUD shows none.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace kz {

class Camera;
class PlayerShooting;

class EnemyMarkers : public Component {
public:
    Ref<PlayerShooting> gun;  // its lock and range; distances are measured from its muzzle
    Color markerColor{1, 0.62f, 0.2f, 0.95f};
    Color lockedColor{1, 0.22f, 0.18f, 1};
    float minBracket = 34;  // smallest bracket side, pixels on a 720-line screen
    float edgeMargin = 46;  // how far arrows keep from the screen edge, pixels on 720 lines

    struct Marker {
        enum class Kind { Bracket, Arrow };
        unsigned long long id = 0;  // the enemy's; the same while it lives
        Kind kind = Kind::Bracket;
        Vec2 position{0, 0};   // screen pixels, origin bottom-left: the enemy, or the arrow's tip
        Vec2 direction{0, 0};  // arrows: unit vector on the screen toward the enemy
        float size = 0;        // brackets: side in pixels
        float distance = 0;    // to its hull, world units
        bool hidden = false;   // in the view but behind something (a planet)
        bool locked = false;
        bool inRange = false;  // within the gun's range
    };
    // This frame's markers; none when they were not drawn (a hidden HUD, a window over the game).
    const std::vector<Marker>& markers() const;

    void onDisable() override;
    void onOverlayDraw() override;

    static void reflect(TypeBuilder<EnemyMarkers>& t);

private:
    void update(const Camera& camera);
    void draw(const Marker& m, float scale);

    std::vector<Marker> markers_;
    std::vector<GameObject*> enemies_;  // this frame's, kept for its room
    long long updatedFrame_ = -1;
    std::string label_;
    std::string inRangeText_, outOfRangeText_;
};

}  // namespace kz
