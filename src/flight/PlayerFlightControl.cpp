/*
 * Flies the main ship and runs the HUD, engine sound and nitro tied to its speed. The frame step
 * turns the throttle slider into the class-wide speed and shows it; the physics step passes that
 * speed to flyStep as the cruise target and steers by CustomP's position. UseNitro raises the
 * speed and sets nitroDevrede, which keeps the slider from overwriting it until NitroDevredısı
 * clears the flag. While sürükleniyor is set, the slider has the speed back and the frame step
 * ends the nitro.
 */
#include "flight/PlayerFlightControl.h"

#include "flight/FlightModel.h"
#include "flight/ControlSettings.h"
#include "flight/CustomP.h"
#include "localization/LocalizationManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/packages/Toast.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace kz {

float PlayerFlightControl::speed = 0;
bool PlayerFlightControl::sürükleniyor = false;

namespace {

// At speed 50, the last that resizes the flames, this gives a scale of about 0.089.
constexpr float kFlameScalePerSpeed = 0.0008888964f * 2;
constexpr float kNitroSpeed = 1000;

AudioSource* thrusterSound(const Ref<GameObject>& ab1) { return ab1 ? ab1->getComponent<AudioSource>() : nullptr; }

void silence(AudioSource* sound) {
    if (!sound) return;
    // The source is muted, not stopped, so a later frame only has to set pitch and volume again.
    sound->pitch = 0;
    sound->volume = 0;
}

ParticleSystem* effectOf(const Ref<GameObject>& go) { return go ? go->getComponent<ParticleSystem>() : nullptr; }

Image* gaugeOf(const Ref<GameObject>& go) { return go ? go->getComponent<Image>() : nullptr; }

}  // namespace

void PlayerFlightControl::beforeFirstFrame() {
    // These two are class-wide and outlive a ship, so a new one must reset them or it would start
    // with the last one's speed.
    speed = 0;
    sürükleniyor = false;
    mousePos = {0, 0};
    if (CustomP* p = CustomP::instance.get()) {
        DZ = p->deadzone_radius;
    } else {
        DZ = 0;
        log::error("The flight controller found no virtual pointer (CustomP) in the scene; it steers without a "
                   "dead zone");
    }
    roll = 0;
    // Read once, so settings changed during flight do not reach this ship's steering.
    const ControlSettings controls = ControlSettings::read();
    steeringSensitivity_ = controls.sensitivity;
    invertPitch_ = controls.invertVertical;
    if (!Input::tryGetAxis("Thrust")) {
        thrust_exists = false;
        log::error("The \"Thrust\" input axis is not set up: create it in the input settings so that the ship "
                   "can change speeds");
    }
    if (!Input::tryGetAxis("Roll")) {
        roll_exists = false;
        log::error("The \"Roll\" input axis is not set up: create it in the input settings so that the ship can "
                   "roll");
    }
    // Overrides whatever turnspeed and bank_rotation_multiplier the fields were given.
    Mode2();
}

void PlayerFlightControl::eachFrame() {
    // The HUD, sound and nitro need the model, while the physics step flies the ship without it.
    if (!actual_model) {
        log::error("The ship model (actual_model) of the flight controller is missing");
        return;
    }
    // Searched by name in each frame until found, so an object that appears later is still picked
    // up.
    if (!nitroCamEffect) nitroCamEffect = Ref<GameObject>(world().find("NitroCamEffect"));
    if (!thr) thr = Ref<GameObject>(world().find("ThrSlider"));
    Slider* throttle = thr ? thr->getComponent<Slider>() : nullptr;
    if (throttle) {
        // The slider sets the speed except during nitro, and sürükleniyor gives it control even
        // then. A slider value of 100 means speed 50.
        if (!nitroDevrede || sürükleniyor) speed = throttle->value() * 0.5f;

        AudioSource* sound = thrusterSound(ab1);
        if (speed == 0) {
            silence(sound);
        } else if (speed > 0) {
            // The flames grow with the speed up to 50; above it (nitro) they keep their size.
            if (speed <= 50) {
                const float s = kFlameScalePerSpeed * speed;
                for (const Ref<GameObject>* flame : {&ab1, &ab2, &ab3})
                    if (*flame) (*flame)->transform().setLocalScale({s, s, s});
            }
            if (sound) {
                const float scale = Time::timeScale();
                if (scale == 1 && !isinlaniyor) {
                    // The pitch follows the speed from about 16.7 up, where the product reaches 1,
                    // and is left as it was below that. At speed 50 the pitch is 3 and the volume
                    // 0.02.
                    if (speed * 0.06f >= 1) sound->pitch = speed * 0.06f;
                    sound->volume = speed * 0.0004f;
                }
                // Teleporting, or paused: silent. In slow motion the sound keeps its last values.
                if (isinlaniyor || scale == 0) silence(sound);
            }
        }

        showSpeed();

        if (FLPanel)
            if (auto* panel = FLPanel->getComponent<RectTransform>()) {
                // At a steady speed of 50 the panel goes from 0 to -6.66, then to -7.10, and rests
                // near -7.14. Nitro speeds leave it where it is.
                const Vec2 at = panel->anchoredPosition();
                // Settles at about -0.1427 × speed, smoothed over the frames.
                if (!locked && speed <= 50) panel->setAnchoredPosition({0, (at.y - 2 * speed) * 0.0666f});
            }

        // Once the button is found this block no longer runs, which keeps the listener from being
        // added again in each frame.
        if (!nitroButton) {
            nitroDoluImage = Ref<GameObject>(world().find("N2O_Dolu"));
            nitroButton = Ref<GameObject>(world().find("N2O_Button"));
            if (nitroButton)
                if (auto* button = nitroButton->getComponent<Button>())
                    button->onClick.addListener([self = Ref<PlayerFlightControl>(this)] {
                        // Tested at the click, since the button may outlive the ship.
                        if (self) self->UseNitro();
                    });
        }
        if (nitroButton) chargeNitro();
    }
    // Runs in each frame while the flag is set, whether or not nitro is on, and after the throttle
    // part, so that part still sees the nitro flag as it was.
    if (sürükleniyor) NitroDevredısı();
}

void PlayerFlightControl::showSpeed() {
    if (!hız_text) return;
    auto* label = hız_text->getComponent<TextLabel>();
    if (!label) return;
    // Speed 50 reads 10000 km/h and gets the extra Max line below. A nitro speed of 1000 reads
    // 200000 km/h without it.
    const float kmh = speed * 2 * 100;
    // "0", not "#": a ship standing still reads "0 km/h", not a bare " km/h".
    formatNumberTo(readout_, kmh, "0");
    readout_ += " km/h";
    if (readout_ == "10000 km/h") {
        formatNumberTo(readout_, kmh);
        readout_ += " km/h\nMax";
    }
    // Written only when it differs, so a steady speed leaves the label alone.
    if (label->text != readout_) label->text = readout_;
}

void PlayerFlightControl::chargeNitro() {
    Image* gauge = gaugeOf(nitroDoluImage);
    if (!gauge) return;
    const float dt = Time::deltaTime();
    const float fill = gauge->fillAmount();
    // Charging depends on the speed: at 50 the gauge gains 0.05 per second and fills in 20
    // seconds, while a ship standing still gains nothing.
    if (fill < 1 && !nitroDevrede) gauge->setFillAmount(fill + speed * 0.001f * dt);
    // A full gauge drains in about 3 seconds, which matches the duration UseNitro sets. Charging
    // and draining exclude each other through nitroDevrede.
    if (fill > 0 && nitroDevrede) gauge->setFillAmount(fill - 0.33f * dt);
}

void PlayerFlightControl::eachPhysicsStep() {
    const float dt = Time::deltaTime();
    // Must come first, as pitch and yaw below are made from the offsets it stores.
    pointerOffsets();
    const float limit = screen_clamp + DZ;
    // The sensitivity is applied after the clamp, so it scales the strongest possible turn as well
    // as the small ones.
    const float strength = pitchYaw_strength * steeringSensitivity_;
    pitch = std::clamp(distFromVertical, -limit, limit) * strength * (invertPitch_ ? -1.f : 1.f);
    yaw = std::clamp(distFromHorizontal, -limit, limit) * strength;
    if (roll_exists) roll = -(Input::getAxis("Roll") * rollSpeedModifier);

    auto* body = getComponent<Rigidbody>();
    if (!body) {
        if (!warnedNoBody_) log::error("The player ship \"{}\" has no physics body to fly", gameObject().name());
        warnedNoBody_ = true;
    } else {
        // With the axis at 0 the body eases to speed, the value of the throttle or the nitro; a
        // positive or negative thrust aims for the afterburner or slow speed instead. Without the
        // axis the body keeps its own speed and the throttle does not change it.
        const std::optional<float> thrust = thrust_exists ? std::optional(Input::getAxis("Thrust")) : std::nullopt;
        const ThrustResult t = flyStep(*body, transform(), thrust,
                                       {speed, afterburner_speed, slow_speed, thrust_transition_speed, turnspeed, rollSpeedModifier},
                                       pitch, yaw, roll, dt);
        currentMag = t.speed;
        if (thrust) afterburner_Active = t.afterburner, slow_Active = t.slow;
    }
    // After the steering, so the bank uses this step's yaw, and outside the body check, so the
    // model banks even without a body.
    if (use_banking) bank();
}

void PlayerFlightControl::pointerOffsets() {
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    mousePos = CustomP::pointerPosition;
    const PointerOffsets o = pointerOffsetsOf(mousePos, W, H, W * 0.5f, H * 0.5f, DZ);
    distFromVertical = o.vertical;
    distFromHorizontal = o.horizontal;
}

void PlayerFlightControl::bank() {
    // The banked rotation comes back even when there is no model, so the horizon below still
    // works.
    const Quat target = bankModel(transform(), actual_model ? &actual_model->transform() : nullptr, yaw, turnspeed,
                                  Time::deltaTime(), bank_rotation_multiplier, bank_angle_clamp, bank_rotation_speed);
    hizalayici = Ref<GameObject>(world().find("hizalayıcı"));
    // Only the roll is passed on; with the other two angles at 0 the horizon turns in the screen's
    // plane.
    if (hizalayici) hizalayici->transform().setRotation(quatFromEuler({0, 0, eulerFromQuat(target).z}));
}

void PlayerFlightControl::UseNitro() {
    Image* gauge = gaugeOf(nitroDoluImage);
    if (!gauge) return;
    const float fill = gauge->fillAmount();
    // Needs more than a quarter of the gauge. Refusing while nitro runs also keeps a second press
    // from scheduling another end.
    if (fill <= 0.25f || nitroDevrede) return;
    nitroDevrede = true;
    if (ParticleSystem* effect = effectOf(nitroCamEffect)) effect->play();
    if (nitroBurners) nitroBurners->setActive(true);
    // While sürükleniyor is set the speed stays with the slider, so the player gets a message and
    // a sound instead. Neither is started again while the earlier one is still there.
    if (!sürükleniyor) {
        speed = kNitroSpeed;
    } else {
        // Refused: the frame step ends the nitro again at once.
        if (!world().find("Message(Clone)"))
            Toast::show(LocalizationManager::instance.GetText("darkEnergy"), 2, ToastPosition::Center);
        if (nitroDenySound)
            if (auto* deny = nitroDenySound->getComponent<AudioSource>(); deny && !deny->isPlaying()) deny->play();
    }
    // The time matches the drain of 0.33 per second: a fill of 0.5 lasts 1.5 seconds and uses
    // about 0.495.
    invoke("NitroDevredısı", fill * 3);
}

// May be called repeatedly or without nitro running. It leaves the speed alone; the next frame
// step takes it from the slider again.
void PlayerFlightControl::NitroDevredısı() {
    nitroDevrede = false;
    if (ParticleSystem* effect = effectOf(nitroCamEffect)) effect->stop();
    if (nitroBurners) nitroBurners->setActive(false);
}

void PlayerFlightControl::Mode1() {
    bank_rotation_multiplier = 30;
    turnspeed = 1;
}

void PlayerFlightControl::Mode2() {
    bank_rotation_multiplier = 12;
    turnspeed = 2.5f;
}

void PlayerFlightControl::Mode3() {
    bank_rotation_multiplier = 8;
    turnspeed = 4.5f;
}

void PlayerFlightControl::fireShot() {
    const CustomP* aim = CustomP::instance.get();
    // With center_lock the shot goes through the middle of the screen and the moving pointer
    // position only steers.
    const Vec2 at = aim && aim->center_lock
                        ? Vec2(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f)
                        : CustomP::pointerPosition;
    fireAimedShot(world(), weapon_hardpoint_1.get(), bullet.get(), at);
}

// UseNitro passes the name NitroDevredısı to invoke as a string, so that string, the op name here
// and the method have to be renamed together.
void PlayerFlightControl::reflect(TypeBuilder<PlayerFlightControl>& t) {
    t.field("actual_model", &PlayerFlightControl::actual_model)
        .field("weapon_hardpoint_1", &PlayerFlightControl::weapon_hardpoint_1)
        .field("bullet", &PlayerFlightControl::bullet)
        .classWide("speed", &PlayerFlightControl::speed)
        .field("afterburner_speed", &PlayerFlightControl::afterburner_speed)
        .field("slow_speed", &PlayerFlightControl::slow_speed)
        .field("thrust_transition_speed", &PlayerFlightControl::thrust_transition_speed)
        .field("turnspeed", &PlayerFlightControl::turnspeed)
        .field("rollSpeedModifier", &PlayerFlightControl::rollSpeedModifier)
        .field("pitchYaw_strength", &PlayerFlightControl::pitchYaw_strength)
        .field("use_banking", &PlayerFlightControl::use_banking)
        .field("bank_angle_clamp", &PlayerFlightControl::bank_angle_clamp)
        .field("bank_rotation_speed", &PlayerFlightControl::bank_rotation_speed)
        .field("bank_rotation_multiplier", &PlayerFlightControl::bank_rotation_multiplier)
        .field("screen_clamp", &PlayerFlightControl::screen_clamp)
        .field("roll", &PlayerFlightControl::roll)
        .field("yaw", &PlayerFlightControl::yaw)
        .field("pitch", &PlayerFlightControl::pitch)
        .field("afterburner_Active", &PlayerFlightControl::afterburner_Active)
        .field("slow_Active", &PlayerFlightControl::slow_Active)
        .state("distFromVertical", &PlayerFlightControl::distFromVertical)
        .state("distFromHorizontal", &PlayerFlightControl::distFromHorizontal)
        .state("mousePos", &PlayerFlightControl::mousePos)
        .state("DZ", &PlayerFlightControl::DZ)
        .state("currentMag", &PlayerFlightControl::currentMag)
        .state("thrust_exists", &PlayerFlightControl::thrust_exists)
        .state("roll_exists", &PlayerFlightControl::roll_exists)
        .state("thr", &PlayerFlightControl::thr)
        .state("hizalayici", &PlayerFlightControl::hizalayici)
        .field("locked", &PlayerFlightControl::locked)
        .field("FLPanel", &PlayerFlightControl::FLPanel)
        .state("nitroButton", &PlayerFlightControl::nitroButton)
        .state("nitroDoluImage", &PlayerFlightControl::nitroDoluImage)
        .state("nitroDevrede", &PlayerFlightControl::nitroDevrede)
        .field("nitroBurners", &PlayerFlightControl::nitroBurners)
        .state("nitroCamEffect", &PlayerFlightControl::nitroCamEffect)
        .field("ab1", &PlayerFlightControl::ab1)
        .field("ab2", &PlayerFlightControl::ab2)
        .field("ab3", &PlayerFlightControl::ab3)
        .field("hız_text", &PlayerFlightControl::hız_text)
        .classWide("sürükleniyor", &PlayerFlightControl::sürükleniyor)
        .field("nitroDenySound", &PlayerFlightControl::nitroDenySound)
        .field("isinlaniyor", &PlayerFlightControl::isinlaniyor)
        .op("UseNitro", &PlayerFlightControl::UseNitro)
        .op("NitroDevredısı", &PlayerFlightControl::NitroDevredısı)
        .op("Mode1", &PlayerFlightControl::Mode1)
        .op("Mode2", &PlayerFlightControl::Mode2)
        .op("Mode3", &PlayerFlightControl::Mode3)
        .op("fireShot", &PlayerFlightControl::fireShot);
}

KZ_REGISTER_COMPONENT(PlayerFlightControl);

}  // namespace kz
