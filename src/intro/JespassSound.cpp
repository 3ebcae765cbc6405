/*
 * Turns a trigger contact with one named object into a sound on its own object.
 */
#include "intro/JespassSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace kz {

void JespassSound::onTriggerEnter(Collider& other) {
    if (other.gameObject().name() != "JetPass") return;
    // There is no once-only flag, so a second entry calls play() again.
    if (AudioSource* sound = getComponent<AudioSource>()) sound->play();
}

void JespassSound::reflect(TypeBuilder<JespassSound>&) {}

KZ_REGISTER_COMPONENT(JespassSound);

}  // namespace kz
