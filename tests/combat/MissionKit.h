#pragma once
// A mission's shared pieces in a running game with the real content and string tables: the
// windows, health bar, damage-blocked indicator and music copied from their templates onto a
// canvas, the HUD groups "GemiCanvas" and "Gizlenecekler", a camera "EarthCamera" with a chase
// camera, and builders for the player ship (with its PlayerHealth) and the pause manager. Parts
// can be left out to see how the components cope without them.
#include "combat/PlayerHealth.h"
#include "localization/LocalizationManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "shell/PauseManager.h"
#include "support/GameFixture.h"

#include <string>

namespace kz::test {

// The chase camera's type, which GameOver1 switches off.
inline const TypeInfo& chaseCameraType() { return *registry().find("CameraFlightFollow"); }

// A working field of a component as the state dump shows it.
inline Json dumped(const Component& c, const char* field) {
    const FieldInfo* f = c.type().field(field);
    EXPECT_NE(f, nullptr) << c.type().name << " has no field " << field;
    return f ? f->get(c) : Json();
}

struct KitParts {
    bool gemiCanvas = true;
    bool damageBlocked = true;
    bool music = true;
};

class MissionKit {
public:
    explicit MissionKit(KitParts parts = {}) {
        World& w = world();
        GameObject& texts = w.create("LocalizationManager");
        texts.setActive(false);
        texts.addComponent<LocalizationManager>()->languageFiles = LocalizationManager::contentTables();
        texts.setActive(true);
        camera = &w.create("EarthCamera");
        camera->transform().setPosition({0, 5, -30});
        chase = camera->addComponent(chaseCameraType());
        canvas = &w.create("Canvas");
        canvas->addComponent<Canvas>();
        if (parts.music) music = &copy("BackgroundMusic");
        hidden = &w.create("Gizlenecekler", &canvas->transform());
        if (parts.gemiCanvas) {
            hud = &w.create("GemiCanvas", &canvas->transform());
            bar = copy("HealthBar", hud).getComponent<Slider>();
            shieldPanel = &w.create("KalkanPanel", &hud->transform());
            shieldPanel->setActive(false);
        }
        GameObject& overlayObject = w.create("DamageImage", &canvas->transform());
        overlay = overlayObject.addComponent<Image>();
        overlay->color = {1, 0, 0, 0};
        if (parts.damageBlocked) blocked = &copy("DamageBlocked", canvas);
        result = &copy("ResultWindow", canvas);
        failed = &copy("GameOverPanel", canvas);
        pause = &copy("PauseWindow", canvas);
        deathView = &w.create("DeathCameraPos");
        deathView->transform().setPosition({20, 10, 20});
    }

    World& world() { return game.engine.world(); }

    // A copy of a content template, under parent, named as the template's own object.
    GameObject& copy(const std::string& name, GameObject* parent = nullptr) {
        std::string error;
        GameObject* t = game.library.templateNamed(name, world(), error);
        EXPECT_NE(t, nullptr) << error;
        GameObject& c = world().instantiate(*t, parent ? &parent->transform() : nullptr);
        c.setName(t->name());
        return c;
    }

    // The player ship at the origin: tagged "Player", a hit sound, a model, an explosion effect,
    // and its PlayerHealth wired to the kit's bar, overlay, death view and shield panel.
    PlayerHealth& ship(float health = 100, bool dunya = false) {
        World& w = world();
        GameObject& s = w.create(dunya ? "Earth" : "Ship");
        s.setActive(false);  // fields first, then its creation
        s.setTag(dunya ? "Dunya" : "Player");
        auto* audio = s.addComponent<AudioSource>();
        audio->playOnAwake = false;
        audio->clip = sound("sounds/hit.wav");
        GameObject& model = w.create("Model", &s.transform());
        GameObject& fx = w.create("Explode", &s.transform());
        auto* particles = fx.addComponent<ParticleSystem>();
        particles->playOnAwake = false;
        particles->loop = false;
        auto* h = s.addComponent<PlayerHealth>();
        h->startingHealth = 100;
        h->currentHealth = health;
        h->dunya = dunya;
        h->healthSlider = Ref(bar);
        h->damageImage = Ref(overlay);
        h->deathClip = sound("sounds/explosion.wav");
        h->explode_particle = Ref(&fx);
        h->deathCameraPos = Ref(deathView);
        h->scaleObject = Ref(&model);
        h->kalkanPanel = Ref(shieldPanel);
        s.setActive(true);
        return *h;
    }

    PauseManager& pauseManager() {
        GameObject& go = world().create("PauseManager");
        go.setActive(false);
        auto* p = go.addComponent<PauseManager>();
        p->succssesful_window = Ref(result);
        p->failed_window = Ref(failed);
        p->pause_window = Ref(pause);
        go.setActive(true);
        return *p;
    }

    static AudioClipRef sound(const char* path) {
        std::string error;
        AudioClipRef clip = audioClipAsset(path, error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }

    Game game;
    GameObject* camera = nullptr;
    Component* chase = nullptr;
    GameObject* canvas = nullptr;
    GameObject* music = nullptr;
    GameObject* hidden = nullptr;
    GameObject* hud = nullptr;
    Slider* bar = nullptr;
    GameObject* shieldPanel = nullptr;
    Image* overlay = nullptr;
    GameObject* blocked = nullptr;
    GameObject* result = nullptr;
    GameObject* failed = nullptr;
    GameObject* pause = nullptr;
    GameObject* deathView = nullptr;
};

}  // namespace kz::test
