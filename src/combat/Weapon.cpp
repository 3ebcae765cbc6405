/*
 * Runs one gun through three ways of shooting: copies of a projectile, instant rays, or a beam
 * redrawn frame by frame. eachFrame() first moves the timers and accuracy on, then lets player
 * input and the AI ask for a shot, and last handles the empty magazine, recoil recovery and a beam
 * nobody asked for. Rays and launches pay through takeRound() and end in afterShot(), while the
 * beam skips ammunition and is limited by heat instead. fireTimer_, burstCounter_ and canFire_
 * together decide when the trigger works. onCreate() must have run for sounds to play, and
 * beforeFirstFrame() turns the settings into running values.
 */
#include "combat/Weapon.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Messages.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Overlay.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace kz {

// One flag shared by all weapons, so holding it triggers every player-driven projectile weapon at
// once, and any weapon reaching its first frame clears it for the others.
bool Weapon::preshold = false;

namespace {

// The rotation that turns the world up axis onto n (hit effects and decals lie on the surface).
Quat upTo(const Vec3& n) {
    const Vec3 up(0, 1, 0);
    // The cosine between up and n, which holds only for a normal of unit length. Near 1 no turn is
    // needed; near -1 the two are opposite and give no unique axis, so a half turn about X is
    // chosen.
    const float d = glm::dot(up, n);
    if (d > 0.99999f) return Quat(1, 0, 0, 0);
    if (d < -0.99999f) return angleAxis(180, Vec3(1, 0, 0));
    return Quat(up, glm::normalize(n));
}

}  // namespace

// Placement objects are optional: an empty or vanished reference falls back to the weapon's own
// transform, so callers get a usable spot without checking.
Transform& Weapon::spot(const Ref<GameObject>& placement) const {
    if (GameObject* g = placement.get()) return g->transform();
    return transform();
}

void Weapon::onCreate() {
    // Looked up before a source may be added below, so audioSource_ stays empty on an object that
    // came without one, and Launch() then plays no sound. ownSource_ is filled either way.
    audioSource_ = Ref(gameObject().getComponent<AudioSource>());
    AudioSource* own = audioSource_.get();
    if (!own) own = gameObject().addComponent<AudioSource>();
    own->playOnAwake = false;
    ownSource_ = Ref(own);
}

void Weapon::beforeFirstFrame() {
    preshold = false;
    // Starting from zero means the first shot also has to wait out one full actualROF_ interval.
    fireTimer_ = 0;
    currentCrosshairSize_ = startingCrosshairSize;
    currentAmmo_ = ammoCapacity;
    currentAccuracy_ = accuracy;
    // Turns shots per second into seconds between shots: 10 gives 0.1. A rate of 0 would divide by
    // zero, so it becomes 0.01 seconds, a very fast gun rather than a blocked one.
    actualROF_ = rateOfFire == 0 ? 0.01f : 1 / rateOfFire;
    // Falling back to the weapon's own object also switches off visible recoil, since both
    // Recoil() and the recovery in eachFrame() leave that object alone.
    if (!weaponModel.get()) weaponModel = Ref(&gameObject());

    // Names and groups pair up by index: name k sets only the pool of group k and leaves its tag
    // and materials as configured. Missing groups are appended, and a name that finds no pool
    // keeps whatever pool the group already had.
    for (std::size_t k = 0; k < bulletHolePoolNames.size(); ++k) {
        if (bulletHoleGroups.size() <= k) bulletHoleGroups.resize(k + 1);
        if (BulletHolePool* pool = BulletHolePool::find(bulletHolePoolNames[k]))
            bulletHoleGroups[k].pool = Ref(pool);
        else
            log::warning("Weapon: the hole-decal pool \"{}\" does not exist or has no pool component; "
                         "assign scene objects that carry one", bulletHolePoolNames[k]);
    }
    for (std::size_t k = 0; k < defaultBulletHolePoolNames.size(); ++k) {
        if (defaultBulletHoles.size() <= k) defaultBulletHoles.resize(k + 1);
        if (BulletHolePool* pool = BulletHolePool::find(defaultBulletHolePoolNames[k]))
            defaultBulletHoles[k] = Ref(pool);
        else
            log::warning("Weapon: the default hole-decal pool \"{}\" has no pool component; "
                         "assign scene objects that carry one", defaultBulletHolePoolNames[k]);
    }
}

// The common gate for shots: the interval has passed, the burst still has room, and a
// semi-automatic trigger has been released. Ammunition is left out on purpose of takeRound(),
// which answers an empty magazine with the dry click.
bool Weapon::ready() const { return fireTimer_ >= actualROF_ && burstCounter_ < burstRate && canFire_; }

// Does nothing until the burst is full, then counts time and reopens it by clearing the counter.
// With burstPause 0 the first call after a full burst clears it at once. Releasing the trigger
// does not reset the count, so a half-used burst carries over to the next pull.
void Weapon::burstPauseStep() {
    if (burstCounter_ < burstRate) return;
    burstTimer_ += Time::deltaTime();
    if (burstTimer_ >= burstPause) {
        burstCounter_ = 0;
        burstTimer_ = 0;
    }
}

void Weapon::eachFrame() {
    const float dt = Time::deltaTime();
    // Closes a share of the remaining gap, so recovery slows as it nears the target: with accuracy
    // 80, a current value of 70, rate 0.1 and a 0.02 s frame it moves to 70.02. The clamp keeps a
    // long frame from overshooting.
    currentAccuracy_ = currentAccuracy_ + (accuracy - currentAccuracy_) * std::clamp(accuracyRecoverRate * dt, 0.f, 1.f);
    // The gap widens by 0.8 for each point of lost accuracy: a start size of 10 with accuracy down
    // from 80 to 70 gives 18.
    currentCrosshairSize_ = startingCrosshairSize + (accuracy - currentAccuracy_) * 0.8f;
    fireTimer_ += dt;
    if (playerWeapon) CheckForUserInput();
    AIFire();

    // The reload is timed by the image itself: filled_ marks that the countdown has begun, the
    // fill drops by dt / 5, and Reload() runs when it reaches zero, five seconds of game time from
    // full. If the object or its Image cannot be found, no automatic reload happens. Weapons with
    // AI_BOOL set never enter here.
    if (reloadAutomatically && currentAmmo_ <= 0 && !AI_BOOL) {
        GameObject* cd = world().find("CooldownRoket");
        cooldownObj_ = Ref(cd);
        if (cd) {
            if (Image* image = cd->getComponent<Image>()) {
                if (!filled_) {
                    image->setFillAmount(1);
                    filled_ = true;
                }
                image->setFillAmount(image->fillAmount() - dt / 5);
                if (image->fillAmount() <= 0) {
                    filled_ = false;
                    Reload();
                }
            }
        }
    }

    if (playerWeapon && recoil && type != WeaponType::Beam) {
        // The weapon's own transform is the rest pose that the kicked model drifts back to. A
        // model that is the weapon itself has no separate pose to return from.
        if (GameObject* model = weaponModel.get(); model && model != &gameObject()) {
            const float t = std::clamp(recoilRecoveryRate * dt, 0.f, 1.f);
            Transform& m = model->transform();
            m.setPosition(lerp(m.position(), transform().position(), t));
            m.setRotation(nlerp(m.rotation(), transform().rotation(), t));
        }
    }

    if (type == WeaponType::Beam) {
        // Beam() raises beaming_ for the current frame only, so a beam has to be requested again
        // every frame; the first frame without a request takes the line down.
        if (!beaming_) StopBeam();
        beaming_ = false;
    }
}

void Weapon::CheckForUserInput() {
    const float dt = Time::deltaTime();
    // Held rays go straight to Fire(), so delayBeforeFire and the "OnZolvexFire" message do not
    // apply to them; those belong to startShot().
    if (type == WeaponType::Raycast && ready()) {
        if (Input::getButton("Fire1")) {
            if (warmup) {
                // Charge is counted in seconds held and only grows while ready() is true. The test
                // comes before the addition, so the final step can pass maxWarmup by a fraction of
                // a frame.
                if (heat_ < maxWarmup) heat_ += dt;
            } else {
                Fire();
            }
        }
        // A charged ray leaves on release, unless cancelling is allowed and "Cancel" is held at
        // that moment, which throws the charge away.
        if (warmup && Input::getButtonUp("Fire1")) {
            if (allowCancel && Input::getButton("Cancel"))
                heat_ = 0;
            else
                Fire();
        }
    }
    // The rocket button holds `preshold`; the secondary fire button ("Fire2") does the same.
    const bool launchHeld = preshold || Input::getButton("Fire2");
    if (type == WeaponType::Projectile && ready()) {
        if (launchHeld) {
            if (warmup) {
                if (heat_ < maxWarmup) heat_ += dt;
            } else {
                startShot(true);
            }
        }
        if (warmup && launchHeld) {
            if (allowCancel && Input::getButton("Cancel"))
                heat_ = 0;
            else
                startShot(true);
        }
    }
    burstPauseStep();
    // Called with the button up as well, because that call is what removes the line and lets the
    // beam cool.
    if (type == WeaponType::Beam) beamTrigger(Input::getButton("Fire1"));
    if (Input::getButtonDown("Reload")) Reload();
    // Re-arms a semi-automatic weapon. It stands after the shot checks, so a charged ray fired by
    // this same release, which has just cleared canFire_, is ready for the next pull.
    if (Input::getButtonUp("Fire1") || Input::getButtonUp("Fire2")) canFire_ = true;
}

// Runs for player weapons too; the two AI flags are what keep it quiet. The target is looked up by
// tag anew whenever the weapon is ready, and a distance of exactly rangeEnemy still counts as in
// range.
void Weapon::AIFire() {
    if (AI_AtesBool && AI_BOOL && ready()) {
        if (GameObject* target = world().findWithTag(HedefTag))
            if (glm::distance(target->transform().position(), transform().position()) <= rangeEnemy) AIFiring();
    }
    burstPauseStep();
}

// Also reached through RemoteFire(), with no check of AI flags, target or distance. The projectile
// line tests the timer and trigger but not the burst, so a remote launch is not held back by a
// full burst.
void Weapon::AIFiring() {
    if (type == WeaponType::Raycast && ready()) startShot(false);
    if (type == WeaponType::Projectile && fireTimer_ >= actualROF_ && canFire_) startShot(true);
    burstPauseStep();
    if (type == WeaponType::Beam) beamTrigger(true);
}

void Weapon::startShot(bool launch) {
    fireTimer_ = 0;
    ++burstCounter_;
    if (auto_ == Auto::Semi) canFire_ = false;
    // Sent before the delay and before the magazine is looked at, so listeners hear it even when
    // the shot ends in a dry click.
    kz::sendMessageUpwards(gameObject(), launch ? "OnZolvexLaunch" : "OnZolvexFire");
    if (delayBeforeFire <= 0) {
        launch ? Launch() : Fire();
        return;
    }
    startRoutine(delayed(launch));
}

Routine Weapon::delayed(bool launch) {
    // Nothing is checked again after the wait: the shot uses the position, ammunition and charge
    // the weapon has by then.
    co_await waitSeconds(delayBeforeFire);
    launch ? Launch() : Fire();
}

// What a shot or a launch costs: the rate-of-fire timer restarts, the burst counts it, a
// semi-automatic weapon waits for the trigger to be let go, and a round leaves the magazine;
// false (after the dry click) when the magazine is empty.
bool Weapon::takeRound() {
    fireTimer_ = 0;
    ++burstCounter_;
    if (auto_ == Auto::Semi) canFire_ = false;
    // Tested after the timer has restarted, so dry clicks keep to the rate of fire as well. An
    // infinite magazine still has to start above zero, because this test comes before infiniteAmmo
    // is considered.
    if (currentAmmo_ <= 0) {
        DryFire();
        return false;
    }
    if (!infiniteAmmo) --currentAmmo_;
    return true;
}

void Weapon::Fire() {
    if (!takeRound()) return;

    Random& r = Random::shared();
    Transform& start = spot(raycastStartSpot);
    for (int i = 0; i < shotPerRound; ++i) {
        // Accuracy 80 gives up to 0.02 of offset on each axis, and 100 gives a perfectly straight
        // ray. It is worked out inside the loop because every ray lowers the accuracy: with a drop
        // of 1 the second ray of the round already spreads 0.021.
        const float spread = (100 - currentAccuracy_) / 1000;
        Vec3 dir = start.forward();
        dir.x += r.range(-spread, spread);
        dir.y += r.range(-spread, spread);
        dir.z += r.range(-spread, spread);
        currentAccuracy_ = std::max(0.f, currentAccuracy_ - accuracyDropPerShot);
        dir = glm::normalize(dir);

        RaycastHit hit;
        if (!Physics::raycast(start.position(), dir, hit, range, kAllLayers)) continue;
        float damage = power;
        if (warmup) {
            // Charge scales damage by seconds held: power 80, heat 1.5 and multiplier 1 give 120,
            // while a charge under one second does less than an uncharged hit.
            damage = power * heat_ * powerMultiplier;
            heat_ = 0;
        }
        // "ChangeHealth" takes a signed change, hence the minus. "Damage" below takes a positive
        // amount in hundredths, so 80 arrives there as 0.8.
        if (Collider* c = hit.collider.get()) kz::sendMessageUpwards(c->gameObject(), "ChangeHealth", -damage);
        if (shooterAIEnabled)
            if (GameObject* g = hit.gameObject.get()) kz::sendMessageUpwards(*g, "Damage", damage / 100);
        holeDecals(hit);
        if (makeHitEffects) copyHitEffects(hit.point, hit.normal);
        // The push is built from power, not from the charged damage, so warming up does not make a
        // hit shove harder.
        if (Rigidbody* body = hit.rigidbody.get()) body->addForce(dir * power * forceMultiplier, ForceMode::Force);
    }
    afterShot();
    if (AudioSource* s = ownSource_.get(); s && fireSound) s->playOneShot(fireSound);
}

// Runs once per round however many rays or projectiles it held, and not at all after a dry click.
void Weapon::afterShot() {
    if (recoil) Recoil();
    if (makeMuzzleEffects) {
        if (GameObject* fx = randomMuzzleEffect()) {
            Transform& at = spot(muzzleEffectsPosition);
            world().instantiate(*fx, at.position(), at.rotation());
        }
    }
    if (spitShells) {
        if (GameObject* tmpl = shell.get()) {
            Random& r = Random::shared();
            Transform& at = spot(shellSpitPosition);
            GameObject& s = world().instantiate(*tmpl, at.position(), at.rotation());
            if (Rigidbody* body = s.getComponent<Rigidbody>()) {
                // Thrown along the shell's own X axis with a random extra: the defaults give an
                // impulse between 1 and 1.5. A shell template without a Rigidbody is simply left
                // at the spot.
                body->addRelativeForce({shellSpitForce + r.range(0.f, shellForceRandom), 0, 0}, ForceMode::Impulse);
                body->addRelativeTorque({shellSpitTorqueX + r.range(-shellTorqueRandom, shellTorqueRandom),
                                         shellSpitTorqueY + r.range(-shellTorqueRandom, shellTorqueRandom), 0},
                                        ForceMode::Impulse);
            }
        }
    }
}

// Returns null for an empty list and also when the chosen slot holds no object, as in the default
// list with its single empty slot, so callers have to test the result.
GameObject* Weapon::randomMuzzleEffect() {
    if (muzzleEffects.empty()) return nullptr;
    const int k = Random::shared().range(0, static_cast<int>(muzzleEffects.size()));
    return muzzleEffects[static_cast<std::size_t>(k)].get();
}

// Every effect in the list is copied, unlike muzzle effects, where one is drawn at random. The
// copies are not tracked here, so the templates need a way to remove themselves, such as
// TimedObjectDestroyer.
void Weapon::copyHitEffects(const Vec3& point, const Vec3& normal) {
    for (const Ref<GameObject>& fx : hitEffects)
        if (GameObject* g = fx.get()) world().instantiate(*g, point, upTo(normal));
}

bool Weapon::groupMatches(const BulletHoleGroup& g, const RaycastHit& hit) const {
    Collider* c = hit.collider.get();
    if (!c) return false;
    switch (bhSystem) {
        case BulletHoleSystem::Tag: return c->gameObject().compareTag(g.tag);
        case BulletHoleSystem::Material: {
            MeshRenderer* mr = FindMeshRenderer(c->gameObject());
            // Requires a material on the group, so an unset one matches nothing instead of pairing
            // with a renderer that has none. hasPhysicMaterial plays the same part in the case
            // below.
            return mr && g.material && mr->sharedMaterial() == g.material;
        }
        case BulletHoleSystem::Physic_Material: return g.hasPhysicMaterial && c->material() == g.physicMaterial;
    }
    return false;
}

// Exceptions win over everything. Otherwise one matching group is drawn at random, and the default
// pools come in only when no group matches. A matching group without a live pool still counts as a
// match, so drawing it leaves no decal.
void Weapon::holeDecals(const RaycastHit& hit) {
    for (const BulletHoleGroup& g : bulletHoleExceptions)
        if (groupMatches(g, hit)) return;
    if (!makeBulletHoles) return;
    std::vector<const BulletHoleGroup*> matching;
    for (const BulletHoleGroup& g : bulletHoleGroups)
        if (groupMatches(g, hit)) matching.push_back(&g);
    // Declared outside the branch because `matching` keeps pointers into it until the pick is
    // used. The pointers are taken only once the vector is complete, so its growth cannot
    // invalidate them.
    std::vector<BulletHoleGroup> defaults;
    if (matching.empty()) {
        defaults.reserve(defaultBulletHoles.size());
        for (const Ref<BulletHolePool>& pool : defaultBulletHoles) {
            BulletHoleGroup g;
            g.tag = "Default";
            g.pool = pool;
            defaults.push_back(g);
        }
        for (const BulletHoleGroup& g : defaults) matching.push_back(&g);
    }
    if (matching.empty()) return;
    const BulletHoleGroup* pick = matching[static_cast<std::size_t>(Random::shared().range(0, static_cast<int>(matching.size())))];
    if (BulletHolePool* pool = pick->pool.get()) pool->place(hit.point, upTo(hit.normal));
}

// Looks on the object itself, then its children, then up through its parents. A renderer of
// another kind on the object ends the search with null, so children and parents are not consulted
// then.
MeshRenderer* Weapon::FindMeshRenderer(GameObject& g) {
    if (Renderer* r = g.getComponent<Renderer>()) return dynamic_cast<MeshRenderer*>(r);
    if (MeshRenderer* child = g.getComponentInChildren<MeshRenderer>()) return child;
    for (Transform* p = g.transform().parent(); p; p = p->parent())
        if (MeshRenderer* mr = p->gameObject().getComponent<MeshRenderer>()) return mr;
    return nullptr;
}

void Weapon::Launch() {
    if (!takeRound()) return;

    Transform& at = spot(projectileSpawnSpot);
    for (int i = 0; i < shotPerRound; ++i) {
        GameObject* tmpl = projectile.get();
        if (!tmpl) {
            log::error("Weapon: the projectile template to be copied is not set; set the projectile field");
            continue;
        }
        GameObject& copy = world().instantiate(*tmpl, at.position(), at.rotation());
        if (warmup) {
            // The projectile learns of the charge only through these messages: heat 1.5 with
            // multiplier 1 sends 1.5. The template needs a receiver for them or the charge has no
            // effect.
            if (multiplyPower) kz::sendMessage(copy, "MultiplyDamage", heat_ * powerMultiplier);
            if (multiplyForce) kz::sendMessage(copy, "MultiplyInitialForce", heat_ * initialForceMultiplier);
            heat_ = 0;
        }
    }
    afterShot();
    if (AudioSource* s = audioSource_.get(); s && fireSound) {
        s->clip = fireSound;
        s->playOneShot(fireSound);
    }
}

void Weapon::DryFire() {
    if (AudioSource* s = ownSource_.get(); s && dryFireSound) s->playOneShot(dryFireSound);
}

void Weapon::Reload() {
    currentAmmo_ = ammoCapacity;
    // Lets the weapon fire again at once when its interval is a second or less. A slower one, say
    // rateOfFire 0.5 with its 2 second interval, still waits one more second. The burst count and
    // trigger state are left as they are.
    fireTimer_ = 1;
    if (AudioSource* s = ownSource_.get(); s && reloadSound) s->playOneShot(reloadSound);
    kz::sendMessageUpwards(gameObject(), "OnZolvexReload");
}

void Weapon::Recoil() {
    if (!playerWeapon) return;
    GameObject* model = weaponModel.get();
    if (!model) {
        log::error("Weapon: the weapon model is not set; set the weaponModel field");
        return;
    }
    Random& r = Random::shared();
    const float kick = r.range(recoilKickBackMin, recoilKickBackMax);
    const float lift = r.range(recoilRotationMin, recoilRotationMax);
    // The weapon's own object is its rest pose: kicking it would move the ship itself.
    if (model == &gameObject()) return;
    // Both moves start from the model's present pose, so rapid shots add up until the recovery in
    // eachFrame() pulls it back.
    model->transform().translate({0, 0, -kick});
    model->transform().rotate({-lift, 0, 0});
}

// ---- the beam ----

void Weapon::beamTrigger(bool fire) {
    // Overheating works with two thresholds so the beam does not flicker at the limit. With
    // maxBeamHeat 1 it cuts out once heat reaches 1 and stays refused until heat is down to 0.5.
    // The thresholds are tested after the beam has heated or cooled, so they see this frame's
    // value.
    if (fire && beamHeat_ <= maxBeamHeat && !coolingDown_)
        Beam();
    else
        StopBeam();
    if (beamHeat_ >= maxBeamHeat)
        coolingDown_ = true;
    else if (beamHeat_ <= maxBeamHeat * 0.5f)
        coolingDown_ = false;
}

void Weapon::Beam() {
    kz::sendMessageUpwards(gameObject(), "OnZolvexBeaming");
    beaming_ = true;
    // Heat is counted in seconds of firing, so maxBeamHeat is how long a cold beam can run without
    // a break.
    if (!infiniteBeam) beamHeat_ += Time::deltaTime();

    GameObject* line = beamGO_.get();
    if (!line) {
        line = &world().create(beamTypeName, &transform());
        line->addComponent<LineRenderer>();
        beamGO_ = Ref(line);
    }
    LineRenderer* lr = line->getComponent<LineRenderer>();
    if (beamMaterial && !lr->hasOwnMaterial()) {
        lr->setSharedMaterial(beamMaterial);
        lr->material().setColor("_TintColor", beamColor);
    }
    // The points below are world positions taken from raycasts, so the line must not read them as
    // relative to its own object.
    lr->useWorldSpace = true;
    lr->setWidth(startBeamWidth, endBeamWidth);
    lr->setColors(beamColor, beamColor);

    // Frames run on while the game stands still (pause, a result window, an ad), with no game
    // time passing: the beam is drawn but burns nothing then, and leaves no effects to pile up.
    const bool timePasses = Time::deltaTime() > 0;
    Transform& start = spot(raycastStartSpot);
    std::vector<Vec3> points{start.position()};
    Vec3 previous = start.position();
    Vec3 origin = previous, dir = start.forward();
    int hits = 0;
    // Follows the beam from surface to surface. It ends on a miss, at maxReflections hits, or at a
    // surface that does not reflect. With the default 5 there are at most five hits and six
    // points, and the line stops at the fifth surface. Every leg gets the full range again.
    while (true) {
        RaycastHit hit;
        const bool hitSomething = Physics::raycast(origin, dir, hit, range, kAllLayers);
        Vec3 point;
        if (hitSomething) {
            point = hit.point;
            const Vec3 incoming = hit.point - previous;
            // When the ray starts right on a surface the incoming segment has no length and cannot
            // be normalised, so the beam leaves along the normal.
            dir = glm::length(incoming) > 0 ? glm::normalize(glm::reflect(incoming, hit.normal)) : hit.normal;
            origin = hit.point;
            previous = hit.point;
            if (timePasses) {
                if (makeHitEffects) copyHitEffects(hit.point, hit.normal);
                // Dealt per frame and per surface hit, not per second: at 60 frames a second the
                // default beamPower of 1 adds up to 60 for a target hit once a frame.
                if (Collider* c = hit.collider.get()) kz::sendMessageUpwards(c->gameObject(), "ChangeHealth", -beamPower);
                if (shooterAIEnabled)
                    if (GameObject* g = hit.gameObject.get()) kz::sendMessageUpwards(*g, "Damage", beamPower / 100);
            }
            ++hits;
        } else {
            point = origin + dir * range;
        }
        points.push_back(point);
        if (!hitSomething || hits >= maxReflections || !reflect_) break;
        // With no material set every surface reflects. Otherwise only surfaces sharing it do; any
        // other has already been hit and added to the line, so the beam visibly ends there.
        if (reflectionMaterial) {
            Collider* c = hit.collider.get();
            MeshRenderer* mr = c ? FindMeshRenderer(c->gameObject()) : nullptr;
            if (!mr || mr->sharedMaterial() != reflectionMaterial) break;
        }
    }
    lr->setPositions(points);

    if (makeMuzzleEffects && timePasses) {
        Transform& fxAt = spot(muzzleEffectsPosition);
        // Starts at 1 to skip the origin, which gets its own effect below. New copies appear every
        // frame the beam burns, so the templates must be short-lived.
        for (std::size_t i = 1; i < points.size(); ++i)
            if (GameObject* fx = randomMuzzleEffect()) world().instantiate(*fx, points[i], fxAt.rotation());
        if (GameObject* fx = randomMuzzleEffect())
            world().instantiate(*fx, fxAt.position(), fxAt.rotation(), &start);
    }
    // Started only when silent, or the clip would begin again every frame; StopBeam() is what ends
    // it.
    if (AudioSource* s = ownSource_.get(); s && !s->isPlaying()) {
        s->clip = fireSound;
        if (fireSound) s->play();
    }
}

// Serves idle frames as well as the end of a beam, so it is also where heat drains, never below
// zero. "OnZolvexStopBeaming" is therefore sent repeatedly while the weapon rests, and receivers
// must put up with that.
void Weapon::StopBeam() {
    beamHeat_ = std::max(0.f, beamHeat_ - Time::deltaTime());
    if (AudioSource* s = ownSource_.get()) s->stop();
    if (GameObject* line = beamGO_.get()) {
        world().destroy(*line);
        beamGO_ = Ref<GameObject>();
    }
    kz::sendMessageUpwards(gameObject(), "OnZolvexStopBeaming");
}

std::string Weapon::heatLabel() const {
    // Shown as truncated hundredths: heat 0.456 of a maximum 1 reads "Heat: 45/100".
    return "Heat: " + std::to_string(static_cast<int>(beamHeat_ * 100)) + "/" +
           std::to_string(static_cast<int>(maxBeamHeat * 100));
}

void Weapon::onOverlayDraw() {
    // Only rays spread, so the other two types are held at full accuracy, which keeps their
    // crosshair at its starting size.
    if (type == WeaponType::Projectile || type == WeaponType::Beam) currentAccuracy_ = accuracy;
    if (showCurrentAmmo && type != WeaponType::Beam)
        if (GameObject* t = textFuze.get())
            if (Text* text = t->getComponent<Text>()) text->setText(std::to_string(currentAmmo_));
    // The ammunition text is updated before this exit because it belongs to a Text component and
    // does not need the overlay painter.
    if (!OverlayPainter::active()) return;
    if (showCrosshair) {
        const float cx = static_cast<float>(Screen::width() / 2), cy = static_cast<float>(Screen::height() / 2);
        const float g = currentCrosshairSize_, L = static_cast<float>(crosshairLength);
        const float W = static_cast<float>(crosshairWidth), hw = static_cast<float>(crosshairWidth / 2);
        const Texture* tex = crosshairTexture.get();
        const Color tint{1, 1, 1, 1};
        // Four bars around a central gap. On a 1920 by 1080 screen with gap 10, length 10 and
        // width 4, the left bar covers x 940 to 950 and the right one 970 to 980, both from y 538
        // to 542.
        OverlayPainter::drawTexture({cx - L - g, cy - hw, L, W}, tex, tint);
        OverlayPainter::drawTexture({cx + g, cy - hw, L, W}, tex, tint);
        OverlayPainter::drawTexture({cx - hw, cy - L - g, W, L}, tex, tint);
        OverlayPainter::drawTexture({cx - hw, cy + g, W, L}, tex, tint);
    }
}

// Settings are listed as fields and private running values as state. The quoted names are separate
// from the C++ ones, as with "auto" for auto_ and "reflect" for reflect_, so renaming a member
// need not change them. defaultBulletHoles is not listed; beforeFirstFrame() fills it from its
// pool names.
void Weapon::reflect(TypeBuilder<Weapon>& t) {
    t.field("type", &Weapon::type)
        .field("shooterAIEnabled", &Weapon::shooterAIEnabled)
        .field("auto", &Weapon::auto_)
        .field("playerWeapon", &Weapon::playerWeapon)
        .field("weaponModel", &Weapon::weaponModel)
        .classWide("preshold", &Weapon::preshold)
        .field("raycastStartSpot", &Weapon::raycastStartSpot)
        .field("delayBeforeFire", &Weapon::delayBeforeFire)
        .field("warmup", &Weapon::warmup)
        .field("maxWarmup", &Weapon::maxWarmup)
        .field("multiplyForce", &Weapon::multiplyForce)
        .field("multiplyPower", &Weapon::multiplyPower)
        .field("powerMultiplier", &Weapon::powerMultiplier)
        .field("initialForceMultiplier", &Weapon::initialForceMultiplier)
        .field("allowCancel", &Weapon::allowCancel)
        .state("heat", &Weapon::heat_)
        .field("projectile", &Weapon::projectile)
        .field("projectileSpawnSpot", &Weapon::projectileSpawnSpot)
        .field("reflect", &Weapon::reflect_)
        .field("reflectionMaterial", &Weapon::reflectionMaterial)
        .field("maxReflections", &Weapon::maxReflections)
        .field("beamTypeName", &Weapon::beamTypeName)
        .field("maxBeamHeat", &Weapon::maxBeamHeat)
        .field("infiniteBeam", &Weapon::infiniteBeam)
        .field("beamMaterial", &Weapon::beamMaterial)
        .field("beamColor", &Weapon::beamColor)
        .field("startBeamWidth", &Weapon::startBeamWidth)
        .field("endBeamWidth", &Weapon::endBeamWidth)
        .state("beamHeat", &Weapon::beamHeat_)
        .state("coolingDown", &Weapon::coolingDown_)
        .state("beaming", &Weapon::beaming_)
        .field("power", &Weapon::power)
        .field("forceMultiplier", &Weapon::forceMultiplier)
        .field("beamPower", &Weapon::beamPower)
        .field("range", &Weapon::range)
        .field("rangeEnemy", &Weapon::rangeEnemy)
        .field("rateOfFire", &Weapon::rateOfFire)
        .state("actualROF", &Weapon::actualROF_)
        .state("fireTimer", &Weapon::fireTimer_)
        .field("infiniteAmmo", &Weapon::infiniteAmmo)
        .field("ammoCapacity", &Weapon::ammoCapacity)
        .field("shotPerRound", &Weapon::shotPerRound)
        .state("currentAmmo", &Weapon::currentAmmo_)
        .field("showCurrentAmmo", &Weapon::showCurrentAmmo)
        .field("reloadAutomatically", &Weapon::reloadAutomatically)
        .field("textFuze", &Weapon::textFuze)
        .state("filled", &Weapon::filled_)
        .field("accuracy", &Weapon::accuracy)
        .state("currentAccuracy", &Weapon::currentAccuracy_)
        .field("accuracyDropPerShot", &Weapon::accuracyDropPerShot)
        .field("accuracyRecoverRate", &Weapon::accuracyRecoverRate)
        .field("burstRate", &Weapon::burstRate)
        .field("burstPause", &Weapon::burstPause)
        .state("burstCounter", &Weapon::burstCounter_)
        .state("burstTimer", &Weapon::burstTimer_)
        .field("recoil", &Weapon::recoil)
        .field("recoilKickBackMin", &Weapon::recoilKickBackMin)
        .field("recoilKickBackMax", &Weapon::recoilKickBackMax)
        .field("recoilRotationMin", &Weapon::recoilRotationMin)
        .field("recoilRotationMax", &Weapon::recoilRotationMax)
        .field("recoilRecoveryRate", &Weapon::recoilRecoveryRate)
        .field("spitShells", &Weapon::spitShells)
        .field("shell", &Weapon::shell)
        .field("shellSpitForce", &Weapon::shellSpitForce)
        .field("shellForceRandom", &Weapon::shellForceRandom)
        .field("shellSpitTorqueX", &Weapon::shellSpitTorqueX)
        .field("shellSpitTorqueY", &Weapon::shellSpitTorqueY)
        .field("shellTorqueRandom", &Weapon::shellTorqueRandom)
        .field("shellSpitPosition", &Weapon::shellSpitPosition)
        .field("makeMuzzleEffects", &Weapon::makeMuzzleEffects)
        .field("muzzleEffects", &Weapon::muzzleEffects)
        .field("muzzleEffectsPosition", &Weapon::muzzleEffectsPosition)
        .field("makeHitEffects", &Weapon::makeHitEffects)
        .field("hitEffects", &Weapon::hitEffects)
        .field("makeBulletHoles", &Weapon::makeBulletHoles)
        .field("bhSystem", &Weapon::bhSystem)
        .field("bulletHolePoolNames", &Weapon::bulletHolePoolNames)
        .field("defaultBulletHolePoolNames", &Weapon::defaultBulletHolePoolNames)
        .field("bulletHoleGroups", &Weapon::bulletHoleGroups)
        .field("bulletHoleExceptions", &Weapon::bulletHoleExceptions)
        .field("showCrosshair", &Weapon::showCrosshair)
        .field("crosshairTexture", &Weapon::crosshairTexture)
        .field("crosshairLength", &Weapon::crosshairLength)
        .field("crosshairWidth", &Weapon::crosshairWidth)
        .field("startingCrosshairSize", &Weapon::startingCrosshairSize)
        .state("currentCrosshairSize", &Weapon::currentCrosshairSize_)
        .field("fireSound", &Weapon::fireSound)
        .field("reloadSound", &Weapon::reloadSound)
        .field("dryFireSound", &Weapon::dryFireSound)
        .state("canFire", &Weapon::canFire_)
        .field("AI_AtesBool", &Weapon::AI_AtesBool)
        .field("AI_BOOL", &Weapon::AI_BOOL)
        .field("HedefTag", &Weapon::HedefTag)
        .op("CheckForUserInput", &Weapon::CheckForUserInput)
        .op("AIFire", &Weapon::AIFire)
        .op("AIFiring", &Weapon::AIFiring)
        .op("RemoteFire", &Weapon::RemoteFire)
        .op("Fire", &Weapon::Fire)
        .op("Launch", &Weapon::Launch)
        .op("Reload", &Weapon::Reload)
        .op("Beam", &Weapon::Beam)
        .op("StopBeam", &Weapon::StopBeam);
}

KZ_REGISTER_COMPONENT(Weapon);

}  // namespace kz
