#pragma once
// A shield bubble round the player ship, made as a copy of a template. While it grows in and
// lasts, the ship's PlayerHealth blocks every hit; one second before its end it starts shrinking
// and stops blocking, and at the end it removes itself.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class PlayerHealth;

class ShipShield : public Component {
public:
    float scaleSpeed = 0;  // rate of growing in and shrinking out
    float shieldSure = 0;  // lifetime in seconds

private:
    Vec3 defaultScale{1, 1, 1};  // the template's own scale
    bool kucult = false;         // shrinking
    Ref<GameObject> gemi;        // the object tagged "Player"

public:
    void beforeFirstFrame() override;
    void eachFrame() override;
    void onDestroy() override;

    // Starts shrinking and lifts the damage block.
    void shildKucult();

    bool shrinking() const { return kucult; }

    static void reflect(TypeBuilder<ShipShield>& t);

private:
    PlayerHealth* health() const;
    void liftBlock();
};

}  // namespace kz
