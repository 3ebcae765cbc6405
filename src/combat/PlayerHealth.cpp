#include "combat/PlayerHealth.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace kz {

namespace {

Color lerpColor(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The rotation whose forward (+Z) is `forward`, with the world's up as up (left-handed basis,
// as Transform::lookAt builds it).
Quat lookRotation(const Vec3& forward) {
    Vec3 f = glm::normalize(forward);
    Vec3 up{0, 1, 0};
    if (std::abs(glm::dot(f, up)) > 0.9999f) up = Vec3(0, 0, 1);
    Vec3 right = glm::normalize(glm::cross(up, f));
    Vec3 realUp = glm::cross(f, right);
    return glm::quat_cast(glm::mat3(right, realUp, f));
}

void activate(GameObject* go, bool active) {
    if (go) go->setActive(active);
}

}  // namespace

void PlayerHealth::onCreate() {
    if (Slider* bar = healthSlider.get()) {
        bar->maxValue = startingHealth;
        bar->setValue(currentHealth);
    }
    playerAudio = Ref(getComponent<AudioSource>());
    findWindows();
}

void PlayerHealth::beforeFirstFrame() {
    // While a scene comes to life its objects become active one after the other, in file order:
    // a window placed after this object could not be found on creation. By the first frame the
    // whole scene is there.
    findWindows();
}

void PlayerHealth::findWindows() {
    if (!basarısız_pencere) basarısız_pencere = Ref(world().find("GameOverPanel"));
    // The indicator belongs to the ship. The Earth's health leaves it alone: hiding it first, it
    // would keep the ship (often created after it) from ever finding it.
    if (!damageBlocked && !dunya) {
        damageBlocked = Ref(world().find("DamageBlocked"));
        activate(damageBlocked.get(), false);
    }
}

void PlayerHealth::ChangeHealth2(float amount) {
    if (!dunya)
        if (AudioSource* hit = playerAudio.get()) hit->play();

    if (ShipShield) {
        // The shield takes the hit. Without the indicator the hit is still blocked, only unseen.
        if (GameObject* blocked = damageBlocked.get()) {
            blocked->setActive(true);
            if (auto* sound = blocked->getComponent<AudioSource>()) sound->play();
            invoke("disableBlock", 2.f);
        }
        return;
    }

    damaged = true;
    currentHealth -= amount;
    if (Slider* bar = healthSlider.get()) bar->setValue(currentHealth);
    if (currentHealth <= 0 && !isDead) Death();
}

void PlayerHealth::Death() {
    isDead = true;
    GameOver1();
}

void PlayerHealth::disableBlock() { activate(damageBlocked.get(), false); }

void PlayerHealth::eachFrame() {
    if (GameObject* panel = kalkanPanel.get()) {
        if (ShipShield && !panel->activeSelf()) panel->setActive(true);
        else if (!ShipShield && panel->activeSelf()) panel->setActive(false);
    }

    if (Image* overlay = damageImage.get()) {
        overlay->color = damaged ? flashColor : lerpColor(overlay->color, Color{0, 0, 0, 0}, flashSpeed * Time::deltaTime());
    }
    damaged = false;

    if (bitti) deathView(Time::deltaTime());
}

void PlayerHealth::deathView(float dt) {
    GameObject* camera = world().find("EarthCamera");
    if (!camera) return;
    Transform& cam = camera->transform();
    Vec3 goal = cam.position();
    if (dunya) goal = kEarthDeathView;
    else if (GameObject* point = deathCameraPos.get()) goal = point->transform().position();
    cam.setPosition(lerp(cam.position(), goal, dt));

    dir = transform().position() - cam.position();
    // With the camera right on top of the object there is no direction to look along; keep the
    // last one rather than turning toward nothing.
    if (glm::length(dir) > 1e-6f) rot = lookRotation(dir);
    cam.setRotation(nlerp(cam.rotation(), rot, 2 * dt));
}

void PlayerHealth::GameOver1() {
    World& w = world();
    activate(w.find("Gizlenecekler"), false);
    activate(w.find("GemiCanvas"), false);
    // The chase camera lets go of the view. Looked up by its registered name, so the health
    // works in scenes (and builds) without the flight subsystem.
    if (GameObject* camera = w.find("EarthCamera"))
        if (const TypeInfo* chase = registry().find("CameraFlightFollow"))
            for (const auto& c : camera->components())
                if (c->alive() && &c->type() == chase) c->setEnabled(false);
    bitti = true;
    invoke("GameOver2", 2.f);
}

void PlayerHealth::GameOver2() {
    if (GameObject* model = scaleObject.get()) model->transform().setLocalScale(Vec3(0.0001f));
    if (AudioSource* audio = playerAudio.get()) {
        audio->clip = deathClip;
        audio->play();
    }
    if (GameObject* fx = explode_particle.get())
        if (auto* particles = fx->getComponent<ParticleSystem>()) particles->play();
    invoke("GameOver3", 2.f);
}

void PlayerHealth::GameOver3() {
    World& w = world();
    activate(w.find("GemiCanvas"), false);  // in case a resume showed the HUD again meanwhile
    if (GameObject* music = w.find("BackgroundMusic"))
        if (auto* source = music->getComponent<AudioSource>()) source->pitch = 0;
    if (GameObject* window = basarısız_pencere.get()) window->transform().setLocalPosition(Vec3(0));
    Time::setTimeScale(0);
}

void PlayerHealth::reflect(TypeBuilder<PlayerHealth>& t) {
    t.field("startingHealth", &PlayerHealth::startingHealth)
        .field("currentHealth", &PlayerHealth::currentHealth)
        .field("healthSlider", &PlayerHealth::healthSlider)
        .field("damageImage", &PlayerHealth::damageImage)
        .field("deathClip", &PlayerHealth::deathClip)
        .field("flashSpeed", &PlayerHealth::flashSpeed)
        .field("flashColor", &PlayerHealth::flashColor)
        .state("basarısız_pencere", &PlayerHealth::basarısız_pencere)
        .field("explode_particle", &PlayerHealth::explode_particle)
        .state("dir", &PlayerHealth::dir)
        .state("rot", &PlayerHealth::rot)
        .state("playerAudio", &PlayerHealth::playerAudio)
        .state("isDead", &PlayerHealth::isDead)
        .state("damaged", &PlayerHealth::damaged)
        .state("bitti", &PlayerHealth::bitti)
        .field("dunya", &PlayerHealth::dunya)
        .field("deathCameraPos", &PlayerHealth::deathCameraPos)
        .field("scaleObject", &PlayerHealth::scaleObject)
        .field("ShipShield", &PlayerHealth::ShipShield)
        .state("damageBlocked", &PlayerHealth::damageBlocked)
        .field("kalkanPanel", &PlayerHealth::kalkanPanel)
        .op("ChangeHealth2", &PlayerHealth::ChangeHealth2)
        .op("GameOver1", &PlayerHealth::GameOver1)
        .op("GameOver2", &PlayerHealth::GameOver2)
        .op("GameOver3", &PlayerHealth::GameOver3)
        .op("disableBlock", &PlayerHealth::disableBlock);
}

KZ_REGISTER_COMPONENT(PlayerHealth);

}  // namespace kz
