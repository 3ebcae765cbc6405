/*
 * Reacts to the player's ship entering a shield: marks its moon, plays a sound, and queues the
 * moon's line through a delayed routine. The sound objects are looked up by name once at the
 * start, the mark image at the moment of entry. The shield is shrunk out of sight first and
 * destroyed later, which leaves its routine time to finish.
 */
#include "missions/UranusShields.h"

#include "localization/VoiceOver.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"

namespace kz {

namespace {

// The ship's shape sits on a child of its body: what enters is the object the shape belongs to,
// and the ship is the body it moves with.
bool isPlayer(const Collider& other) {
    // The shape's own tag is enough; the body is asked only when that fails, and a shape without a
    // body is then no player.
    if (other.gameObject().tag() == "Player") return true;
    const Rigidbody* body = other.attachedRigidbody();
    return body && body->gameObject().tag() == "Player";
}

}  // namespace

void UranusShields::beforeFirstFrame() {
    World& w = world();
    pickSound = Ref(w.find("pickSound"));
    ariel_sound = Ref(w.find("ariel_sound"));
    miranda_sound = Ref(w.find("miranda_sound"));
    oberon_sound = Ref(w.find("oberon_sound"));
    titania_sound = Ref(w.find("titania_sound"));
}

void UranusShields::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    // Ariel's mark and sound are the defaults, so its case changes nothing and the others replace
    // both together.
    const char* mark = "mark_Ariel";
    Ref<GameObject> sound = ariel_sound;
    switch (shieldtipi) {
        case ShieldTipi::Ariel: break;
        case ShieldTipi::Miranda: mark = "mark_Miranda", sound = miranda_sound; break;
        case ShieldTipi::Oberon: mark = "mark_Oberon", sound = oberon_sound; break;
        case ShieldTipi::Titania: mark = "mark_Titania", sound = titania_sound; break;
    }
    // A missing mark or Image skips only the tick; the sounds and the removal still follow.
    if (GameObject* g = world().find(mark))
        if (auto* image = g->getComponent<Image>()) image->sprite = tickSpr;
    startRoutine(PlayShieldSound(sound));
    if (GameObject* pick = pickSound.get())
        if (auto* source = pick->getComponent<AudioSource>()) source->play();
    transform().setLocalScale(Vec3(0));
    // `kDestroyAfter` has to stay longer than `kMoonSoundDelay`: the routine belongs to this
    // component, and with 4 s against 2 s the line starts before the object goes.
    world().destroy(gameObject(), kDestroyAfter);
}

// `sound` is taken by value because the caller's local variable is gone by the time the wait ends.
Routine UranusShields::PlayShieldSound(Ref<GameObject> sound) {
    co_await waitSeconds(kMoonSoundDelay);
    if (GameObject* g = sound.get()) VoiceOver::playSource(*g);
}

void UranusShields::reflect(TypeBuilder<UranusShields>& t) {
    t.field("tickSpr", &UranusShields::tickSpr)
        .state("pickSound", &UranusShields::pickSound)
        .state("ariel_sound", &UranusShields::ariel_sound)
        .state("miranda_sound", &UranusShields::miranda_sound)
        .state("oberon_sound", &UranusShields::oberon_sound)
        .state("titania_sound", &UranusShields::titania_sound)
        .field("shieldtipi", &UranusShields::shieldtipi);
}

KZ_REGISTER_COMPONENT(UranusShields);

}  // namespace kz
