/*
 * Two loops share one aim. Each physics step casts a ray through the crosshair and, through
 * lockOn() or unlock(), writes shootRay.direction; Shoot() later fires along whatever direction
 * stands there. Each frame advances the shot timer, cools the barrel, drains the lock-out gauge
 * and then tries to fire. Clicks, the hold flag and the trigger all go through Fire(), which
 * applies the lock-out and the shot interval, so callers may ask as often as they like. onCreate()
 * has to come first, because it caches the components, the layer mask and the crosshair's resting
 * place that the rest relies on.
 */
#include "combat/PlayerShooting.h"

#include "combat/HealthAstroid.h"
#include "flight/PlayerFlightControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace kz {

// One flag for the whole class, so it outlives any single gun; onCreate() clears it.
bool PlayerShooting::preshold = false;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
// Fire() compares the overheat text with this exact value, so HeatFlash() must write the same
// constant or the blink stops.
constexpr Color kRed{1, 0, 0, 1};

// Reads the position in the same terms setCrosshair() writes it: the anchored position for a UI
// element, otherwise local x and y.
Vec2 anchoredOf(const GameObject& go) {
    if (auto* rt = go.getComponent<RectTransform>()) return rt->anchoredPosition();
    const Vec3 p = go.transform().localPosition();
    return {p.x, p.y};
}

// The tag the lock looks for, on the shape's own object or on the body it belongs to.
GameObject* enemyOf(const RaycastHit& h) {
    if (Collider* c = h.collider.get(); c && c->gameObject().compareTag("Enemy")) return &c->gameObject();
    if (GameObject* g = h.gameObject.get(); g && g->compareTag("Enemy")) return g;
    return nullptr;
}

}  // namespace

void PlayerShooting::onCreate() {
    if (Canvas* c = canvas.get()) CanvasRect = Ref(c->getComponent<RectTransform>());
    if (GameObject* cross = nisangah.get()) {
        const Vec2 p = anchoredOf(*cross);
        // Taken before any lock can move the crosshair; unlock() puts it back here.
        nisangahDefaultPosition = Vec3(p, cross->transform().localPosition().z);
    }

    Sogumahızı = SogumaHızı_normal;
    // A hold left over from an earlier gun would otherwise make this one fire from its first
    // frame.
    preshold = false;
    shootableMask = static_cast<int>(Layers::mask({"Shootable"}));

    // The button may outlive the ship; a click after that reaches nothing.
    if (Button* b = lazer.get())
        b->onClick.addListener([self = Ref<PlayerShooting>(this)] {
            if (PlayerShooting* gun = self.get()) gun->Fire();
        });

    gunParticles = Ref(getComponent<ParticleSystem>());
    gunLine = Ref(getComponent<LineRenderer>());
    gunAudio = Ref(getComponent<AudioSource>());
    gunLight = Ref(getComponent<Light>());
    // Gives the ray a valid direction for a shot fired before the first physics step has set the
    // aim.
    shootRay = Ray{transform().position(), transform().forward()};
}

// Looks the label up again only when the cached one is gone or belongs to another object, so `go`
// may be reassigned at run time. Returns null when there is no object or it has no label.
TextLabel* PlayerShooting::labelOf(const Ref<GameObject>& go, Ref<TextLabel>& cache) {
    GameObject* g = go.get();
    if (!g) return nullptr;
    TextLabel* label = cache.get();
    if (!label || &label->gameObject() != g) {
        label = g->getComponent<TextLabel>();
        cache = Ref(label);
    }
    return label;
}

Image* PlayerShooting::crosshairImage() {
    GameObject* g = nisangah.get();
    if (!g) return nullptr;
    Image* img = crosshairImage_.get();
    if (!img || &img->gameObject() != g) {
        img = g->getComponent<Image>();
        crosshairImage_ = Ref(img);
    }
    return img;
}

// The order matters: effects are switched off before Fire() runs, so the line and light of a shot
// made in this frame survive until at least the next frame, even when a long frame leaves a large
// remainder in the timer.
void PlayerShooting::eachFrame() {
    const float dt = Time::deltaTime();
    timer += dt;

    // The barrel cools to about -20 °C and stays there.
    if (heat * 100 > -20) heat -= dt * Sogumahızı;

    if (TextLabel* label = labelOf(TempText, tempLabel_)) {
        // The text is built in a kept string and assigned only when it differs, so the label
        // changes only when the rounded degree does. A heat of 1.234 reads "123 °C".
        formatNumberTo(tempText_, roundHalfToEven(heat * 100));
        tempText_ += " °C";
        if (label->text != tempText_) label->text = tempText_;
    }

    if (warmup && cooldownObj) {
        if (auto* gauge = cooldownObj->getComponent<Image>()) {
            // The gauge is the clock of the lock-out: a tenth of its fill goes per second, so a
            // full one empties in ten seconds. Heat has no say in the release; it merely falls at
            // the SogumaHızı_Max rate meanwhile.
            gauge->setFillAmount(gauge->fillAmount() - dt / 10);
            Sogumahızı = SogumaHızı_Max;
            if (gauge->fillAmount() <= 0) {
                warmup = false;
                Sogumahızı = SogumaHızı_normal;
                if (GameObject* warning = OverHeat.get()) warning->setActive(false);
            }
        }
    }

    // With the default values this is 0.15 × 0.2 = 0.03 s after the shot.
    if (timer >= timeBetweenBullets * effectsDisplayTime) DisableEffects();

    if (preshold || triggerHeld()) Fire();
}

// Guards the trigger only; `preshold` and button clicks reach Fire() without these checks. A gun
// with no crosshair assigned may still fire, while one whose crosshair is hidden may not.
bool PlayerShooting::triggerHeld() const {
    if (Time::timeScale() <= 0) return false;
    if (GameObject* cross = nisangah.get(); cross && !cross->activeInHierarchy()) return false;
    // A press and release within one frame still makes one attempt.
    return Input::getButton("Fire1") || Input::getButtonDown("Fire1");
}

// Measures from this object's position, where Shoot() starts its ray, and not from firePoint. The
// sphere radius grows with the largest axis scale: radius 10 at scale (1, 2, 3) counts as 30, so a
// target centred 120 away is 90 from the shot and within a range of 100. Inside the sphere the
// result is 0. A target without a sphere shape is measured to its centre.
float PlayerShooting::shotDistanceTo(const GameObject& target) const {
    float radius = 0;
    if (auto* sphere = target.getComponent<SphereCollider>()) {
        const Vec3 scale = target.transform().lossyScale();
        radius = sphere->radius() * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    }
    const float centre = glm::length(target.transform().position() - transform().position());
    return std::max(0.f, centre - radius);
}

void PlayerShooting::Fire() {
    // Fire while locked out: the warning blinks and beeps. A warning the player cannot see
    // (its HUD hidden) neither sounds nor blinks: its alarm cannot play there, and asking it to
    // every frame would only log and pile up flashes that a stopped game never runs.
    if (warmup)
        if (GameObject* warning = OverHeat.get(); warning && warning->activeInHierarchy()) {
            auto* alarm = warning->getComponent<AudioSource>();
            // Waiting for the alarm to finish sets the pace of the blinking: one white flash per
            // beep, with HeatFlash() restoring red 0.4 s later.
            if (alarm && !alarm->isPlaying()) {
                alarm->play();
                if (TextLabel* text = labelOf(oh_text, ohLabel_); text && text->color == kRed) text->color = kWhite;
                if (!isInvoking("HeatFlash")) invoke("HeatFlash", 0.4f);
            }
        }

    // Only Shoot() restarts the timer, so it keeps growing through a lock-out and the first
    // attempt after the release fires at once.
    if (timer < timeBetweenBullets) return;

    if (!warmup) {
        Shoot();
        // A shot heats the barrel by one 60 fps frame's worth of the heating rate, however
        // long this frame was: tied to the frame time, the gun would overheat twice as fast at
        // 30 fps as at 60.
        heat += IsınmaHızı / kHeatingFrameRate;
    }

    if (heat >= maxWarmup) {
        // Attempts made during the lock-out also get here while the barrel is still hot. Refilling
        // the gauge on those would restart the ten seconds each time, and a held trigger would
        // never be released.
        if (cooldownObj && !warmup)
            if (auto* gauge = cooldownObj->getComponent<Image>()) gauge->setFillAmount(1);
        warmup = true;
        if (GameObject* warning = OverHeat.get()) warning->setActive(true);
    }
}

void PlayerShooting::Shoot() {
    // Held fire keeps one pace at any frame rate: the part of this frame past the interval counts
    // toward the next shot. Restarting from 0 would round every interval up to whole frames
    // (9 frames, 0.15 s, at 60 fps but 5 frames, 0.167 s, at 30). Only an overshoot shorter than
    // a frame is held fire's; a gun that rested starts afresh rather than firing a catch-up burst.
    const float overshoot = timer - timeBetweenBullets;
    // At 30 fps, the fifth frame brings the timer to about 0.167 s; the 0.017 s left over lets the
    // next shot come after four frames, which averages out at 0.15 s. After a three-second rest
    // the overshoot is 2.85 s, longer than a frame, so the timer restarts from 0.
    timer = overshoot > 0 && overshoot < Time::deltaTime() ? overshoot : 0.f;
    ++shots_;

    if (AudioSource* sound = gunAudio.get()) {
        sound->volume = 0.1f;
        // Shots follow each other quickly, so a sound still running is cut to let each shot start
        // its own.
        if (sound->isPlaying()) sound->stop();
        sound->play();
    }
    if (Light* light = gunLight.get()) light->setEnabled(true);
    if (ParticleSystem* flash = gunParticles.get()) {
        flash->stop();
        flash->play();
    }
    LineRenderer* line = gunLine.get();
    if (line) {
        line->setEnabled(true);
        // Points 0 and 1 are both written below, so the line needs at least two.
        if (line->positionCount() < 2) line->setPositionCount(2);
        // Only the drawn line begins at the muzzle; the hit test below starts from this object's
        // own position.
        line->setPosition(0, firePoint ? firePoint->transform().position() : transform().position());
    }

    shootRay.origin = transform().position();
    Vec3 end;
    // Only shapes on the "Shootable" layer can stop the shot. The direction is the one left by the
    // latest physics step.
    if (Physics::raycast(shootRay.origin, shootRay.direction, shootHit, range, static_cast<std::uint32_t>(shootableMask))) {
        if (Collider* c = shootHit.collider.get())
            if (auto* health = c->gameObject().getComponent<HealthAstroid>()) {
                // Taken before the damage is dealt, because `health` may no longer be usable
                // afterwards; the reference can still be tested.
                Ref<HealthAstroid> target(health);
                // The damage goes in as a negative change: 20 per shot is passed as -20.
                health->ChangeHealth(static_cast<float>(-damagePerShot), shootHit.point);
                ++hits_;
                // A kill removes the target at once.
                if (!target) ++kills_;
            }
        end = shootHit.point;
    } else {
        end = shootRay.origin + shootRay.direction * range;
    }
    if (line) line->setPosition(1, end);
}

// The lock is decided afresh every step: a missing camera or crosshair, a miss, or a hit on
// anything but an enemy drops it at once. This ray has neither the layer mask nor the `range` of
// the shot, so a target can be locked that a shot cannot reach.
void PlayerShooting::eachPhysicsStep() {
    Camera* cam = Camera::main();
    GameObject* cross = nisangah.get();
    std::optional<UiRect> rect = cross ? screenRectOf(*cross) : std::nullopt;
    if (cam && rect) {
        gui_ray = cam->screenPointToRay(rect->center());
        if (Physics::raycast(gui_ray.origin, gui_ray.direction, hit))
            if (GameObject* enemy = enemyOf(hit)) {
                lockOn(*enemy);
                return;
            }
    }
    unlock();
}

void PlayerShooting::lockOn(GameObject& enemy) {
    const Vec3 target = enemy.transform().position();
    const Vec3 toEnemy = target - transform().position();
    // An enemy at exactly this position gives no direction, and normalizing a zero vector would
    // yield NaN; the previous aim stays.
    if (glm::length(toEnemy) > 0) shootRay.direction = glm::normalize(toEnemy);
    setCrosshairColor(kRed);
    // Without an indicator object, a lock only aims the gun and colours the crosshair.
    if (!kilit_text) return;

    locked_ = true;
    lockedEnemy_ = Ref<GameObject>(&enemy);
    if (PlayerFlightControl* flight = PFC.get()) flight->locked = true;
    showLock(true);

    // The crosshair sits on the enemy, so the next lock ray passes through it again.
    Camera* cam = Camera::main();
    Canvas* c = canvas.get();
    if (!cam || !c) return;
    const Vec3 v = cam->worldToViewportPoint(target);
    const UiRect size = c->rect();
    // Viewport coordinates run from 0 to 1, crosshair coordinates from the canvas centre. On a
    // 1920 × 1080 canvas, (0.75, 0.5) becomes (480, 0).
    setCrosshair({v.x * size.w - size.w * 0.5f, v.y * size.h - size.h * 0.5f});
}

// Runs on every physics step without an enemy, not just when a lock ends, so it must stay harmless
// to repeat.
void PlayerShooting::unlock() {
    setCrosshair({nisangahDefaultPosition.x, nisangahDefaultPosition.y});
    locked_ = false;
    lockedEnemy_ = nullptr;
    if (PlayerFlightControl* flight = PFC.get()) flight->locked = false;
    shootRay.direction = transform().forward();
    setCrosshairColor(kWhite);
    showLock(false);
}

// Writes only on a change, since lock and unlock call this every step. The fallback for a
// crosshair without a RectTransform keeps its z.
void PlayerShooting::setCrosshair(const Vec2& anchored) {
    GameObject* cross = nisangah.get();
    if (!cross) return;
    if (auto* rt = cross->getComponent<RectTransform>()) {
        if (rt->anchoredPosition() != anchored) rt->setAnchoredPosition(anchored);
    } else {
        const Vec3 p = cross->transform().localPosition();
        if (Vec2(p.x, p.y) != anchored) cross->transform().setLocalPosition({anchored.x, anchored.y, p.z});
    }
}

void PlayerShooting::setCrosshairColor(const Color& c) {
    if (Image* img = crosshairImage()) img->color = c;
}

// Compares with the object's own active flag, so a hidden parent does not cause repeated setActive
// calls.
void PlayerShooting::showLock(bool shown) {
    if (GameObject* indicator = kilit_text.get(); indicator && indicator->activeSelf() != shown)
        indicator->setActive(shown);
}

// The second half of the blink that Fire() starts, which asks for it by name: the string there and
// the one in reflect() have to match.
void PlayerShooting::HeatFlash() {
    if (TextLabel* text = labelOf(oh_text, ohLabel_)) text->color = kRed;
}

void PlayerShooting::DisableEffects() {
    if (LineRenderer* line = gunLine.get()) line->setEnabled(false);
    if (Light* light = gunLight.get()) light->setEnabled(false);
}

// Holds only until the next physics step, which locks or unlocks again from what the crosshair ray
// finds.
void PlayerShooting::HedefBoz() {
    shootRay.direction = transform().forward();
    setCrosshairColor(kWhite);
    showLock(false);
}

void PlayerShooting::reflect(TypeBuilder<PlayerShooting>& t) {
    // The cached crosshair image and labels are not registered; they are looked up again on first
    // use.
    t.field("damagePerShot", &PlayerShooting::damagePerShot)
        .field("timeBetweenBullets", &PlayerShooting::timeBetweenBullets)
        .field("range", &PlayerShooting::range)
        .field("lazer", &PlayerShooting::lazer)
        .field("nisangah", &PlayerShooting::nisangah)
        .field("kilit_text", &PlayerShooting::kilit_text)
        .state("timer", &PlayerShooting::timer)
        .state("shootableMask", &PlayerShooting::shootableMask)
        .state("gunParticles", &PlayerShooting::gunParticles)
        .state("gunLine", &PlayerShooting::gunLine)
        .state("gunAudio", &PlayerShooting::gunAudio)
        .state("gunLight", &PlayerShooting::gunLight)
        .state("effectsDisplayTime", &PlayerShooting::effectsDisplayTime)
        .classWide("preshold", &PlayerShooting::preshold)
        .field("firePoint", &PlayerShooting::firePoint)
        .field("warmup", &PlayerShooting::warmup)
        .field("maxWarmup", &PlayerShooting::maxWarmup)
        .state("heat", &PlayerShooting::heat)
        .field("cooldownObj", &PlayerShooting::cooldownObj)
        .field("OverHeat", &PlayerShooting::OverHeat)
        .field("TempText", &PlayerShooting::TempText)
        .field("oh_text", &PlayerShooting::oh_text)
        .field("SogumaHızı_normal", &PlayerShooting::SogumaHızı_normal)
        .field("SogumaHızı_Max", &PlayerShooting::SogumaHızı_Max)
        .field("IsınmaHızı", &PlayerShooting::IsınmaHızı)
        .state("Sogumahızı", &PlayerShooting::Sogumahızı)
        .field("PFC", &PlayerShooting::PFC)
        .state("nisangahDefaultPosition", &PlayerShooting::nisangahDefaultPosition)
        .field("canvas", &PlayerShooting::canvas)
        .state("CanvasRect", &PlayerShooting::CanvasRect)
        .op("HeatFlash", &PlayerShooting::HeatFlash)
        .op("DisableEffects", &PlayerShooting::DisableEffects)
        .op("HedefBoz", &PlayerShooting::HedefBoz);
}

KZ_REGISTER_COMPONENT(PlayerShooting);

}  // namespace kz
