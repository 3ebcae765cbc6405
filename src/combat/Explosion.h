#pragma once
// A blast: one frame after it appears it pushes every physics body within `explosionRadius`
// outward, gives the cameras near it a short vibration and, for AI-driven targets, sends
// "Damage". Strength falls as 1 / distance; distances are taken as at least
// kMinBlastDistance, so a shape right at the centre gets the strength of that distance instead
// of an infinite one. The object itself stays for its template to remove.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class Explosion : public Component {
public:
    static constexpr float kMinBlastDistance = 1;

    bool shooterAISupport = false;
    float explosionForce = 5;
    float explosionRadius = 10;
    bool shakeCamera = true;
    float cameraShakeViolence = 0.5f;  // larger is weaker
    bool causeDamage = true;
    float damage = 10;  // at distance 1

    // The damage and the shake amplitude at a distance from the blast (bounded at the centre).
    float damageAt(float distance) const;
    float shakeAt(float distance) const;
    bool done() const { return done_; }

    void beforeFirstFrame() override;

    static void reflect(TypeBuilder<Explosion>& t);

private:
    Routine blast();
    void apply();
    bool done_ = false;
};

}  // namespace kz
