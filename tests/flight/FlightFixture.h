#pragma once
// A running game with physics and the flight types, and a small flight rig built in code: a
// HUD canvas with the throttle slider, the nitro button and gauge, the speed read-out and panel
// and the horizon; a main camera with the virtual pointer; a ship with a model, two flames (the
// first with the thruster sound), nitro burners and a deny sound.
//
// One physics step runs per frame (the step is set to the frame time), so a test can count
// steps by frames.
#include "flight/CustomP.h"
#include "flight/PlayerFlightControl.h"
#include "flight/Thr.h"
#include "localization/LocalizationManager.h"
#include "platform/app/SystemLanguage.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/data/ContentDir.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace kz::test {

constexpr float kFrame = 1.f / 60.f;

class FlightWorld : public ::testing::Test {
protected:
    FlightWorld() {
        setContentDir(KOZMIK_CONTENT_DIR);
        game.input.addSource([this] {
            auto due = std::move(pending);
            pending.clear();
            for (auto& f : due) f();
        });
        game.engine.time().fixedDeltaTime = kFrame;
        Screen::setSize(1280, 720);
    }
    ~FlightWorld() override {
        game.engine.world().destroyAll();
        Input::reset();
        Input::resetBindings();
        Screen::setSize(1280, 720);
    }

    World& world() { return game.engine.world(); }
    void frames(int n) { game.frames(n); }
    // Runs during the next frame's input poll, as a device event would.
    void next(std::function<void()> f) { pending.push_back(std::move(f)); }

    GameObject& make(const std::string& name, GameObject* parent = nullptr) {
        return world().create(name, parent ? &parent->transform() : nullptr);
    }
    template <typename T>
    T& add(GameObject& go) {
        return *go.addComponent<T>();
    }
    // A UI element under parent with its rectangle.
    GameObject& element(const std::string& name, GameObject& parent, Vec2 size = {100, 100}) {
        GameObject& go = make(name, &parent);
        add<RectTransform>(go).sizeDelta = size;
        return go;
    }

    test::Game game;
    std::vector<std::function<void()>> pending;
};

// The pieces of the rig, for the tests to drive and read.
struct FlightRig {
    GameObject* hud = nullptr;
    Slider* throttle = nullptr;
    Button* nitroButton = nullptr;
    Image* gauge = nullptr;
    Text* readout = nullptr;
    RectTransform* panel = nullptr;
    GameObject* horizon = nullptr;
    GameObject* camera = nullptr;
    CustomP* pointer = nullptr;
    GameObject* ship = nullptr;
    Rigidbody* body = nullptr;
    PlayerFlightControl* control = nullptr;
    GameObject* model = nullptr;
    GameObject* flame1 = nullptr;
    GameObject* flame2 = nullptr;
    AudioSource* thruster = nullptr;
    GameObject* burners = nullptr;
    AudioSource* deny = nullptr;
    ParticleSystem* screenEffect = nullptr;
};

class FlightRigTest : public FlightWorld {
protected:
    static constexpr float kDeadZone = 40;

    // Builds the rig; the components start at the next frame.
    FlightRig& build() {
        app::setSystemLanguageOverride("en");
        // The manager reads its tables on creation: the object wakes once they are set.
        GameObject& texts = make("LocalizationManager");
        texts.setActive(false);
        add<LocalizationManager>(texts).languageFiles = LocalizationManager::contentTables();
        texts.setActive(true);

        GameObject& hud = make("GemiCanvas");
        add<Canvas>(hud);
        r.hud = &hud;
        GameObject& slider = element("ThrSlider", hud, {60, 500});
        r.throttle = &add<Slider>(slider);
        r.throttle->minValue = 0;
        r.throttle->maxValue = 100;
        r.throttle->direction = SliderDirection::BottomToTop;
        GameObject& nitro = element("N2O_Button", hud, {160, 160});
        add<Image>(nitro);
        r.nitroButton = &add<Button>(nitro);
        GameObject& gauge = element("N2O_Dolu", hud, {200, 200});
        r.gauge = &add<Image>(gauge);
        r.gauge->type = ImageType::Filled;
        r.gauge->fillMethod = FillMethod::Radial360;
        r.gauge->setFillAmount(0);
        GameObject& panel = element("SpeedPanel", hud, {260, 120});
        r.panel = panel.getComponent<RectTransform>();
        GameObject& readout = element("Speed", panel, {260, 60});
        r.readout = &add<Text>(readout);
        r.horizon = &element("hizalayıcı", hud, {300, 8});

        GameObject& camera = make("EarthCamera");
        camera.setTag("MainCamera");
        add<Camera>(camera);
        r.pointer = &add<CustomP>(camera);
        r.pointer->use_mouse_input = true;
        r.pointer->deadzone_radius = kDeadZone;
        r.camera = &camera;
        GameObject& effect = make("NitroCamEffect", &camera);
        r.screenEffect = &add<ParticleSystem>(effect);
        r.screenEffect->playOnAwake = false;

        GameObject& ship = make("Ship");
        ship.setTag("Player");
        r.ship = &ship;
        r.body = &add<Rigidbody>(ship);
        r.body->setUseGravity(false);
        r.body->setMass(0.1f);
        r.body->setAngularDrag(1);
        add<BoxCollider>(ship).setSize({8, 2, 8});
        r.control = &add<PlayerFlightControl>(ship);
        r.model = &make("Gemi", &ship);
        r.flame1 = &make("AB1", r.model);
        r.thruster = &add<AudioSource>(*r.flame1);
        r.thruster->loop = true;
        r.flame2 = &make("AB2", r.model);
        r.burners = &make("NitroBurners", r.model);
        r.burners->setActive(false);
        GameObject& deny = make("DenySound", &ship);
        r.deny = &add<AudioSource>(deny);
        r.deny->playOnAwake = false;
        r.deny->clip = denyClip();

        PlayerFlightControl& c = *r.control;
        c.actual_model = Ref<GameObject>(r.model);
        c.ab1 = Ref<GameObject>(r.flame1);
        c.ab2 = Ref<GameObject>(r.flame2);
        c.nitroBurners = Ref<GameObject>(r.burners);
        c.hız_text = Ref<GameObject>(&readout);
        c.FLPanel = Ref<GameObject>(&panel);
        c.nitroDenySound = Ref<GameObject>(&deny);
        c.afterburner_speed = 60;
        c.pitchYaw_strength = 0.1f;
        return r;
    }

    static AudioClipRef denyClip() {
        std::string error;
        AudioClipRef clip = audioClipAsset("sounds/refusal_beep.wav", error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }

    // Throttle set as the player's drag would, then one frame.
    void throttleTo(float value) {
        r.throttle->setValue(value);
        frames(1);
    }

    FlightRig r;
};

}  // namespace kz::test
