#include "shell/Settings.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace kz {

Ref<Settings> Settings::instance;

namespace {
// Shows a stored choice on its toggle without running the toggle's own calls again (the value
// has just been applied). A stored value the panel does not offer shows no toggle.
void showChoice(const std::vector<Ref<Toggle>>& toggles, int index) {
    if (index < 0 || index >= static_cast<int>(toggles.size())) return;
    if (Toggle* t = toggles[index].get()) t->setIsOnWithoutNotify(true);
}
}  // namespace

void Settings::beforeFirstFrame() {
    // The one kept from an earlier visit of the menu has nothing left to show: this one replaces it.
    if (Settings* previous = instance.get(); previous && previous != this) world().destroy(previous->gameObject());
    instance = Ref<Settings>(this);
    world().dontDestroyOnLoad(gameObject());
    config = AudioSettings::getConfiguration();
    SettingsStore& s = store();
    if (Slider* slider = masterVolumeSlider.get()) {
        // The slider's change event stores and applies the volume; the listener is set here too
        // for when the stored value is the slider's own.
        slider->setValue(s.getFloat("MasterVolume", 1.0f));
        AudioListener::setVolume(slider->value());
    }
    SetQuality(s.getInt("Quality", 2));
    SetSound(s.getInt("Sound", 2));
    showChoice(qualityToggles, s.getInt("Quality", 2));
    showChoice(soundToggles, s.getInt("Sound", 2) - 1);
}

void Settings::SetQuality(int i) {
    QualitySettings::setQualityLevel(i, true);
    store().setInt("Quality", i);
}

void Settings::SetSound(int i) {
    if (AudioSource* m = music.get()) m->stop();
    startRoutine(switchSpeakerMode(i));
    store().setInt("Sound", i);
}

Routine Settings::switchSpeakerMode(int mode) {
    co_await waitSeconds(0.1);
    config.speakerMode = static_cast<SpeakerMode>(mode);
    if (!AudioSettings::reset(config)) log::warning("Speaker mode {} is not one the sound output offers", mode);
    if (AudioSource* m = music.get()) m->play();
}

void Settings::setMasterVolume() {
    Slider* slider = masterVolumeSlider.get();
    if (!slider) return;
    AudioListener::setVolume(slider->value());
    store().setFloat("MasterVolume", slider->value());
}

void Settings::reflect(TypeBuilder<Settings>& t) {
    t.field("qualityToggles", &Settings::qualityToggles)
        .field("soundToggles", &Settings::soundToggles)
        .field("masterVolumeSlider", &Settings::masterVolumeSlider)
        .field("music", &Settings::music)
        .classWide("instance", &Settings::instance)
        .op("SetQuality", &Settings::SetQuality)
        .op("SetSound", &Settings::SetSound)
        .op("setMasterVolume", &Settings::setMasterVolume);
}

KZ_REGISTER_COMPONENT(Settings);

}  // namespace kz
