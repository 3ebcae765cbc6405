#pragma once
// The objectives on the HUD, drawn over the 3D view: a diamond round every objective in sight
// (each ObjectiveMarker that shows) with its label above and its distance below, and an arrow
// at the edge of the screen, with the label and the distance, for one off screen, behind the
// camera or behind a planet — only the nearest of each label, so a group of like objectives
// behind the ship is one chevron. Distances are from the player's ship (the camera without one).
//
// Like the enemies' markers they are computed in each overlay pass (also headless, where
// nothing is drawn) and kept in markers(), what the player sees of the objectives; the scripted
// pilot reads them. A hidden HUD shows none.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <string>
#include <vector>

namespace kz {

class Camera;

class ObjectiveMarkers : public Component {
public:
    float minSize = 26;     // smallest diamond, pixels on a 720-line screen
    float edgeMargin = 60;  // how far arrows keep from the screen edge, pixels on 720 lines

    struct Marker {
        enum class Kind { Diamond, Arrow };
        unsigned long long id = 0;  // the objective's object; the same while it lives
        Kind kind = Kind::Diamond;
        Vec2 position{0, 0};   // screen pixels, origin bottom-left
        Vec2 direction{0, 0};  // arrows: unit vector on the screen toward it
        float size = 0;        // diamonds: width in pixels
        float distance = 0;    // from the ship to its hull, world units
        bool hidden = false;   // in the view but behind something solid
        std::string label;     // the objective's label key
    };
    // This frame's markers; none when they were not drawn.
    const std::vector<Marker>& markers() const;

    void onDisable() override;
    void onOverlayDraw() override;

    static void reflect(TypeBuilder<ObjectiveMarkers>& t);

private:
    void update(const Camera& camera);
    void draw(const Marker& m, const Color& colour, float scale);

    std::vector<Marker> markers_;
    std::vector<Color> colours_;
    long long updatedFrame_ = -1;
    std::string text_;
};

}  // namespace kz
