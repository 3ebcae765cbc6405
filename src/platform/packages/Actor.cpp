/*
 * Gives an object toughness that hits wear down until it breaks, and reads and writes its settings
 * as JSON. A collision faster than the armor value becomes damage in ReceiveDamage, which either
 * lowers the toughness or spawns the final effect and calls Destroy. The broken_ flag ties these
 * together: once it is set, further damage and further Destroy calls do nothing. The FieldTraits
 * functions share eachKey to walk a JSON object and refuse unknown keys.
 */
#include "platform/packages/Actor.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"

#include <cmath>

namespace kz {

namespace {
// f handles one key. It returns false with e set for a bad value, and the key's name is then put
// in front of that message; for a key it does not know it clears known and returns true.
template <typename F>
bool eachKey(const Json& j, const char* what, std::string& e, F f) {
    if (!j.is_object()) return fieldio::fail(e, what, j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = true;
        if (!f(it.key(), *it, known)) return e = "\"" + it.key() + "\": " + e, false;
        if (!known) return e = "unknown key \"" + it.key() + "\"", false;
    }
    return true;
}
}  // namespace

KZ_FIELD_TYPE_FROM_TRAITS(ActorParameters)

bool FieldTraits<ActorParameters>::fromJson(ActorParameters& v, const Json& j, LoadContext& ctx, std::string& e) {
    // Works on a copy, so a bad value leaves v untouched and keys missing from the JSON keep the
    // values v already had.
    ActorParameters p = v;
    if (!eachKey(j, "an object {toughness, armor, damageFactor}", e, [&](const std::string& k, const Json& x, bool& known) {
            float* f = k == "toughness" ? &p.toughness : k == "armor" ? &p.armor : k == "damageFactor" ? &p.damageFactor : nullptr;
            if (!f) return known = false, true;
            return FieldTraits<float>::fromJson(*f, x, ctx, e);
        }))
        return false;
    v = p;
    return true;
}
Json FieldTraits<ActorParameters>::toJson(const ActorParameters& v) {
    return Json{{"toughness", v.toughness}, {"armor", v.armor}, {"damageFactor", v.damageFactor}};
}

KZ_FIELD_TYPE_FROM_TRAITS(ActorFX)

bool FieldTraits<ActorFX>::fromJson(ActorFX& v, const Json& j, LoadContext& ctx, std::string& e) {
    ActorFX p = v;
    if (!eachKey(j, "an object {damageFX, deactivateFX}", e, [&](const std::string& k, const Json& x, bool& known) {
            Ref<GameObject>* r = k == "damageFX" ? &p.damageFX : k == "deactivateFX" ? &p.deactivateFX : nullptr;
            if (!r) return known = false, true;
            return FieldTraits<Ref<GameObject>>::fromJson(*r, x, ctx, e);
        }))
        return false;
    v = p;
    return true;
}
Json FieldTraits<ActorFX>::toJson(const ActorFX& v) {
    return Json{{"damageFX", FieldTraits<Ref<GameObject>>::toJson(v.damageFX)},
                {"deactivateFX", FieldTraits<Ref<GameObject>>::toJson(v.deactivateFX)}};
}
void FieldTraits<ActorFX>::copy(ActorFX& d, const ActorFX& s, CopyContext& ctx) {
    FieldTraits<Ref<GameObject>>::copy(d.damageFX, s.damageFX, ctx);
    FieldTraits<Ref<GameObject>>::copy(d.deactivateFX, s.deactivateFX, ctx);
}

KZ_FIELD_TYPE_FROM_TRAITS(ActorAudio)

bool FieldTraits<ActorAudio>::fromJson(ActorAudio& v, const Json& j, LoadContext& ctx, std::string& e) {
    ActorAudio p = v;
    if (!eachKey(j, "an object {destroyClip}", e, [&](const std::string& k, const Json& x, bool& known) {
            if (k != "destroyClip") return known = false, true;
            return FieldTraits<AudioClipRef>::fromJson(p.destroyClip, x, ctx, e);
        }))
        return false;
    v = p;
    return true;
}
Json FieldTraits<ActorAudio>::toJson(const ActorAudio& v) {
    return Json{{"destroyClip", FieldTraits<AudioClipRef>::toJson(v.destroyClip)}};
}

// ---------------------------------------------------------------- Actor

void Actor::onCreate() { actor = Ref<Rigidbody>(getComponent<Rigidbody>()); }

// Without a hit point, the damage is taken to land at the actor's own position.
void Actor::ReceiveDamage(float damage) { ReceiveDamage(damage, transform().position()); }

void Actor::ReceiveDamage(float damage, const Vec3& position) {
    // NaN or infinite damage is dropped before it can reach the running total or the toughness.
    if (broken_ || !std::isfinite(damage)) return;
    hits_++;
    damageTaken_ += damage;
    // Called after the counters are updated and before the toughness is touched, so a listener
    // sees this hit counted but not yet absorbed.
    if (onDamage) onDamage(damage, position);
    if (broken_) return;  // the listener broke it
    // With toughness 10, a hit of 4 leaves 6; a hit of 6 would then leave 0 and still be survived,
    // while a hit of 7 breaks the actor.
    if (parameters.toughness >= damage) {
        parameters.toughness -= damage;
        if (Rigidbody* rb = actor.get())
            rb->addExplosionForce(parameters.damageFactor * damage, position, 0.25f, 0, ForceMode::Force);
        if (GameObject* fx = VFX.damageFX.get()) world().destroy(world().instantiate(*fx, position, Quat{1, 0, 0, 0}), 3);
        return;
    }
    // Spawned at the actor's position, not at the hit. Calling Destroy directly skips this effect.
    if (GameObject* fx = VFX.deactivateFX.get())
        world().destroy(world().instantiate(*fx, transform().position(), Quat{1, 0, 0, 0}), 3);
    Destroy();
}

void Actor::Destroy() {
    if (broken_) return;  // breaks once; the object lingers for its sound
    // Set before anything else happens, so a nested call returns at once.
    broken_ = true;
    if (auto* c = getComponent<Collider>()) c->setEnabled(false);
    if (auto* r = getComponent<Renderer>()) r->setEnabled(false);
    if (auto* a = getComponent<AudioSource>(); a && SFX.destroyClip) a->playOneShot(SFX.destroyClip);
    // The delayed removal keeps the AudioSource alive for the clip, while the disabled collider
    // and renderer already make the object seem gone.
    world().destroy(gameObject(), 2);
}

void Actor::onCollisionEnter(const Collision& c) {
    const float speed = glm::length(c.relativeVelocity);
    // Armor is a threshold and is not subtracted: with armor 3, a speed of 5 does 5 damage and a
    // speed of 3 does none.
    if (speed > parameters.armor) ReceiveDamage(speed, transform().position());
}

void Actor::reflect(TypeBuilder<Actor>& t) {
    t.field("parameters", &Actor::parameters)
        .field("VFX", &Actor::VFX)
        .field("SFX", &Actor::SFX)
        .state("actor", &Actor::actor)
        .state("broken", &Actor::broken_)
        .op("ReceiveDamage", &Actor::receiveDamageOp)
        .op("Destroy", &Actor::Destroy);
}

KZ_REGISTER_COMPONENT(Actor);

}  // namespace kz
