#pragma once
// Keeps the player's ship from sticking to a planet or a rock. The flight controller sets the
// ship's velocity along its nose every physics step, so a ship that touches a surface nose
// first would press on into it forever, held on the spot by the contact. On every contact with
// something that does not move by itself (a collider without a body, or a kinematic one) while
// the nose points into it, this turns the nose away: the part of the heading that goes into the
// surface is reflected by `bounce` (0: the ship slides along the surface, 1: it leaves at the
// angle it came in) and the ship is nudged `push` metres out, so it glances off and flies on.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class SurfaceBounce : public Component {
public:
    float bounce = 0.4f;
    float push = 0.5f;

    void onCollisionEnter(const Collision& c) override { deflect(c); }
    void onCollisionStay(const Collision& c) override { deflect(c); }

    static void reflect(TypeBuilder<SurfaceBounce>& t);

private:
    void deflect(const Collision& c);
};

}  // namespace kz
