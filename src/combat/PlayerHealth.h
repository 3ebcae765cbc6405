#pragma once
// The health of the player ship (and, with `dunya` set, of the Earth in Mission 1). Damage comes
// in through ChangeHealth2 (a direct call, or the named message "ChangeHealth2" with a float);
// a hit flashes the red screen overlay, a ship shield blocks it, and reaching 0 health runs the
// three-stage game-over sequence: the HUD goes and the camera glides to the death view, then the
// ship vanishes in an explosion, then the game-over window comes up with the game frozen.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class AudioSource;
class Image;
class Slider;

class PlayerHealth : public Component {
public:
    float startingHealth = 100;  // the health bar's maximum
    float currentHealth = 10;    // the health bar starts here
    Ref<Slider> healthSlider;
    Ref<Image> damageImage;      // full-screen overlay that flashes on a hit
    AudioClipRef deathClip;
    float flashSpeed = 5;        // how fast the overlay fades back to clear
    Color flashColor{1, 0, 0, 0.1f};

private:
    Ref<GameObject> basarısız_pencere;  // the game-over window, "GameOverPanel"

public:
    Ref<GameObject> explode_particle;

private:
    Vec3 dir{0, 0, 1};        // camera to this object, during the death view
    Quat rot{1, 0, 0, 0};     // looking along dir
    Ref<AudioSource> playerAudio;
    bool isDead = false;
    bool damaged = false;     // a hit since the last frame
    bool bitti = false;       // the game-over sequence has begun

public:
    bool dunya = false;               // the Earth's health: no hit sound, fixed death view
    Ref<GameObject> deathCameraPos;   // where the camera goes when the ship dies
    Ref<GameObject> scaleObject;      // the visible model, shrunk away at the death
    bool ShipShield = false;          // a ship shield is up: every hit is blocked

private:
    Ref<GameObject> damageBlocked;    // the "DamageBlocked" indicator

public:
    Ref<GameObject> kalkanPanel;      // HUD panel shown while a ship shield is up

    // Where the camera glides to when the Earth's health runs out.
    static constexpr Vec3 kEarthDeathView{-399.3936f, -199.7131f, 91.2328f};

    void onCreate() override;
    void beforeFirstFrame() override;
    void eachFrame() override;

    // Damage (a negative amount heals).
    void ChangeHealth2(float amount);
    void GameOver1();
    void GameOver2();
    void GameOver3();

    bool dead() const { return isDead; }
    bool gameOverStarted() const { return bitti; }

    static void reflect(TypeBuilder<PlayerHealth>& t);

private:
    void Death();
    void disableBlock();
    void findWindows();
    void deathView(float dt);
};

}  // namespace kz
