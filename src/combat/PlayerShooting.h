#pragma once
// The player ship's forward laser: an instant ray drawn as a short-lived line with a muzzle
// flash, light and sound. Every shot heats the barrel; at `maxWarmup` the gun locks out until
// the ten-second cooldown gauge has run empty. Independently, each physics step a ray through
// the crosshair looks for an enemy: on one, the crosshair turns red and sits on it, the lock
// indicator shows, the flight controller hears of the lock and the gun aims at the enemy.
//
// Besides the HUD's Fire and Hold buttons the player's own trigger fires: the "Fire1" button
// (left mouse button, Space, the pad's right trigger), held to keep firing. It works while the
// crosshair is on screen and the game runs, so nothing fires behind the briefing, a pause or
// the end windows, which hide the HUD.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

#include <string>

namespace kz {

class AudioSource;
class Button;
class Canvas;
class Image;
class Light;
class LineRenderer;
class ParticleSystem;
class PlayerFlightControl;
class RectTransform;
class TextLabel;

class PlayerShooting : public Component {
public:
    // The frame rate the heating rate is tuned at: a shot adds IsınmaHızı / this much heat.
    static constexpr float kHeatingFrameRate = 60;

    double damagePerShot = 20;
    float timeBetweenBullets = 0.15f;
    float range = 100;
    Ref<Button> lazer;           // fire button: one shot attempt per click
    Ref<GameObject> nisangah;    // the crosshair, a HUD image anchored at the canvas centre
    Ref<GameObject> kilit_text;  // lock indicator

private:
    float timer = 0;  // seconds since the last shot
    Ray shootRay;
    RaycastHit shootHit;
    int shootableMask = 0;
    Ref<ParticleSystem> gunParticles;
    Ref<LineRenderer> gunLine;
    Ref<AudioSource> gunAudio;
    Ref<Light> gunLight;
    float effectsDisplayTime = 0.2f;  // share of timeBetweenBullets the line and light stay on

public:
    static bool preshold;  // the hold-to-fire button is held

    Ref<GameObject> firePoint;  // where the drawn line starts (the muzzle)
    bool warmup = false;        // overheated and locked out
    float maxWarmup = 2;

private:
    float heat = 0;  // shown as heat × 100 °C

public:
    Ref<GameObject> cooldownObj;  // filled image, full to empty during the lock-out
    Ref<GameObject> OverHeat;     // overheat warning with its own sound source
    Ref<GameObject> TempText;     // temperature read-out
    Ref<GameObject> oh_text;      // overheat text that flashes red and white
    float SogumaHızı_normal = 0;  // cooling, heat per second
    float SogumaHızı_Max = 0;     // cooling during the lock-out
    float IsınmaHızı = 0;         // heating: a shot adds this / kHeatingFrameRate

private:
    float Sogumahızı = 0;  // the cooling rate in force

public:
    Ref<PlayerFlightControl> PFC;

private:
    Vec3 nisangahDefaultPosition{0};

public:
    Ref<Canvas> canvas;  // the HUD canvas; its size turns viewport positions into crosshair positions

private:
    Ray gui_ray;
    RaycastHit hit;
    Ref<RectTransform> CanvasRect;

public:
    void onCreate() override;
    void eachFrame() override;
    void eachPhysicsStep() override;

    // Turns the overheat text red again (a delayed call).
    void HeatFlash();
    // Hides the shot line and the muzzle light.
    void DisableEffects();
    // Drops the aim toward a target (crosshair white, indicator hidden).
    void HedefBoz();

    float currentHeat() const { return heat; }
    const Ray& shotRay() const { return shootRay; }
    bool locked() const { return locked_; }
    // The enemy under the lock (none while unlocked).
    GameObject* lockedEnemy() const { return lockedEnemy_.get(); }
    // Shots fired, those that damaged something, and those of them that destroyed it, since
    // the gun was created: the HUD's hit marker counts them.
    int shotCount() const { return shots_; }
    int hitCount() const { return hits_; }
    int killCount() const { return kills_; }
    // The player's trigger is held and may fire now.
    bool triggerHeld() const;
    // How far a shot at the target travels before it meets it: the distance from the muzzle to
    // its centre less the radius of its sphere shape. The lock reaches any distance; the shot
    // only `range`, so the HUD tells the two apart with this.
    float shotDistanceTo(const GameObject& target) const;
    bool inRange(const GameObject& target) const { return shotDistanceTo(target) <= range; }

    static void reflect(TypeBuilder<PlayerShooting>& t);

private:
    void Fire();
    void Shoot();
    void lockOn(GameObject& enemy);
    void unlock();
    void setCrosshair(const Vec2& anchored);
    void setCrosshairColor(const Color& c);
    void showLock(bool shown);
    Image* crosshairImage();
    TextLabel* labelOf(const Ref<GameObject>& go, Ref<TextLabel>& cache);

    bool locked_ = false;
    Ref<GameObject> lockedEnemy_;
    int shots_ = 0, hits_ = 0, kills_ = 0;
    Ref<Image> crosshairImage_;
    Ref<TextLabel> tempLabel_, ohLabel_;
    std::string tempText_;
};

}  // namespace kz
