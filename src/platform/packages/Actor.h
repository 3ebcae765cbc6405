#pragma once
// Actor: a breakable physics object with toughness and
// armour. It takes damage from hard collisions and from turret shots (Turret calls
// ReceiveDamage), is pushed by every hit it absorbs, and breaks apart — effect, sound, gone after
// 2 s — when a hit exceeds what is left of its toughness. Its toughness is its health.
//
//   {"type": "Actor", "fields": {"parameters": {"toughness": 40, "armor": 6, "damageFactor": 2},
//                                "VFX": {"damageFX": "@Sparks", "deactivateFX": "@Explosion"},
//                                "SFX": {"destroyClip": "sounds/explosion.wav"}}}
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <functional>

namespace kz {

class Rigidbody;

struct ActorParameters {
    float toughness = 10;    // remaining damage capacity
    float armor = 5;         // collision speed below which (or at which) a collision does no damage
    float damageFactor = 1;  // push per point of damage
};

struct ActorFX {
    Ref<GameObject> damageFX;      // copied at each absorbed hit
    Ref<GameObject> deactivateFX;  // copied when the actor breaks
};

struct ActorAudio {
    AudioClipRef destroyClip;  // played when the actor breaks
};

template <>
struct FieldTraits<ActorParameters> {
    static const char* kind() { return "actor parameters"; }
    static bool fromJson(ActorParameters& v, const Json& j, LoadContext& ctx, std::string& e);
    static Json toJson(const ActorParameters& v);
    static void copy(ActorParameters& d, const ActorParameters& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(ActorParameters);
template <>
struct FieldTraits<ActorFX> {
    static const char* kind() { return "actor effects"; }
    static bool fromJson(ActorFX& v, const Json& j, LoadContext& ctx, std::string& e);
    static Json toJson(const ActorFX& v);
    static void copy(ActorFX& d, const ActorFX& s, CopyContext& ctx);
};
KZ_FIELD_TYPE(ActorFX);
template <>
struct FieldTraits<ActorAudio> {
    static const char* kind() { return "actor audio"; }
    static bool fromJson(ActorAudio& v, const Json& j, LoadContext& ctx, std::string& e);
    static Json toJson(const ActorAudio& v);
    static void copy(ActorAudio& d, const ActorAudio& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(ActorAudio);

class Actor : public Component {
public:
    ActorParameters parameters;
    ActorFX VFX;
    ActorAudio SFX;

    // Damage at a world position: absorbed (toughness down, a push, the damage effect) while
    // toughness ≥ damage, otherwise the actor breaks.
    void ReceiveDamage(float damage, const Vec3& position);
    // The same at the actor's own position (the named operation "ReceiveDamage", one float).
    void ReceiveDamage(float damage);
    // Breaks the actor: shape and renderer off, the destroy sound, the object gone after 2 s.
    void Destroy();

    float health() const { return parameters.toughness; }
    bool isBroken() const { return broken_; }
    // Damage taken so far and the number of hits, for read-outs and tests.
    float damageTaken() const { return damageTaken_; }
    int hits() const { return hits_; }

    // Told of every hit the intact actor takes (collisions and turret shots alike), before the
    // hit is absorbed or breaks it: the damage and where it struck. A game can pass the hits
    // of an actor on to a health of its own this way.
    std::function<void(float damage, const Vec3& position)> onDamage;

    void onCreate() override;
    void onCollisionEnter(const Collision& c) override;

    static void reflect(TypeBuilder<Actor>& t);

private:
    void receiveDamageOp(float damage) { ReceiveDamage(damage); }
    Ref<Rigidbody> actor;
    bool broken_ = false;
    float damageTaken_ = 0;
    int hits_ = 0;
};

}  // namespace kz
