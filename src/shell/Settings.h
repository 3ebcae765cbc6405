#pragma once
// The settings panel's component: graphics quality (a toggle per quality level), speaker mode
// (a toggle per mode, from mono) and master volume (a slider). Each change applies at once and
// is stored ("Quality", "Sound", "MasterVolume"); the stored values are applied again each time
// the component is created. Its object lives on across scene loads (so it must be a root
// object: the panel's widgets are fields, not its children); a newer one, brought by a later
// visit of the menu, takes its place.
#include "platform/audio/AudioSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <vector>

namespace kz {

class AudioSource;
class Slider;
class Toggle;

class Settings : public Component {
public:
    std::vector<Ref<Toggle>> qualityToggles;  // index = quality level
    std::vector<Ref<Toggle>> soundToggles;    // index = speaker mode number - 1
    Ref<Slider> masterVolumeSlider;
    Ref<AudioSource> music;                   // the menu music, restarted after a speaker-mode change

    void beforeFirstFrame() override;

    void SetQuality(int i);
    void SetSound(int i);
    void setMasterVolume();

    static Ref<Settings> instance;  // the one created last

    static void reflect(TypeBuilder<Settings>& t);

private:
    Routine switchSpeakerMode(int mode);

    AudioConfiguration config;
};

}  // namespace kz
