#pragma once
// A turret: it picks the nearest object carrying one of its target tags within its radius,
// turns toward it — its yaw part about its own up axis, its pitch part about its right axis,
// each at most `turnSpeed` degrees per second, pitch held within its limits — and, once aimed,
// shoots at its fire rate: a ray from the muzzle along the muzzle's forward axis up to the
// radius; a hit on a shape carrying one of the target tags calls Actor.ReceiveDamage(power, hit
// point) on the Actor of the hit object (or of its nearest parent that has one).
//
//   {"type": "Turret", "fields": {"targetTags": ["Enemy"], "radius": 40, "yawPart": "#base",
//     "pitchPart": "#barrel", "muzzle": "#muzzle", "turnSpeed": 90, "fireRate": 2, "power": 10}}
//
// Without parts the turret turns its own object. The yaw and pitch of the rest pose (as in the
// scene) are 0; the turret's own placement sets which way that is.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace kz {

class Actor;

class Turret : public Component {
public:
    std::vector<std::string> targetTags{"Enemy"};
    float radius = 30;              // reach of the target search and of the shot
    Ref<GameObject> yawPart;        // turns about the turret's up axis (default: the turret itself)
    Ref<GameObject> pitchPart;      // turns about its right axis (default: pitch on the yaw part)
    Ref<GameObject> muzzle;         // where shots start (default: the pitch part, else the yaw part)
    float turnSpeed = 90;           // degrees per second, yaw and pitch each
    float minPitch = -10, maxPitch = 60;  // degrees, up is positive
    float aimTolerance = 3;         // degrees between the muzzle's axis and the target to shoot
    bool autoFire = true;
    float fireRate = 2;             // shots per second
    float power = 10;               // damage per hit
    float retargetInterval = 0.25f; // seconds between target searches
    Ref<GameObject> muzzleFlash;    // template copied at the muzzle per shot (destroyed after 1 s)
    Ref<GameObject> impactEffect;   // template copied at the hit point (destroyed after 2 s)
    AudioClipRef shotClip;          // played once on the turret's sound source per shot

    // The current target (null when none is in reach).
    GameObject* target() const { return target_.get(); }
    // Aims at this object from now on (until it leaves the radius or the next search finds a
    // nearer one); null drops the target.
    void SetTarget(GameObject* target);
    // Picks the nearest tagged object in reach now.
    void FindTarget();
    // Shoots once now, wherever the muzzle points (the fire rate is not checked).
    void Fire();
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    // The angle between the muzzle's axis and the direction to the target (180 without one).
    float aimError() const;
    int shotsFired() const { return shots_; }

    // Told of every shot: the hit object (null on a miss) and the damage dealt (0 if none).
    std::function<void(GameObject* hit, float damage)> onShot;

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<Turret>& t);

private:
    GameObject& yawObject() const;
    GameObject* pitchObject() const;
    GameObject& muzzleObject() const;
    void applyAngles();
    bool tagged(const GameObject& go) const;
    bool inReach(const GameObject& go) const;

    Ref<GameObject> target_;
    float yaw_ = 0, pitch_ = 0;
    float fireTimer_ = 0, retargetTimer_ = 0;
    int shots_ = 0;
    Quat yawRest_{1, 0, 0, 0}, pitchRest_{1, 0, 0, 0};
    bool restKnown_ = false;
};

}  // namespace kz
