#pragma once
// The Controls section of the settings panel: pointer sensitivity and the on-screen joystick's
// dead zone (sliders with their values shown beside them), inverted vertical steering (a
// toggle) and the steering source (a toggle each: every source, pointer, joystick, game pad).
// Each change is stored at once under the keys of content/controls.json; the flight code reads
// them when a mission starts. The widgets show the stored choices when the panel is created.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kz {

class Slider;
class Text;
class Toggle;

class ControlsSettings : public Component {
public:
    Ref<Slider> sensitivitySlider;
    Ref<Text> sensitivityValue;  // "125%"
    Ref<Toggle> invertToggle;
    Ref<Slider> deadZoneSlider;
    Ref<Text> deadZoneValue;     // "10%"
    std::vector<Ref<Toggle>> steeringToggles;  // index = steering source (0 every source)

    void beforeFirstFrame() override;

    void setSensitivity();
    void setInvertVertical(bool on);
    void setDeadZone();
    void SetSteering(int source);

    static void reflect(TypeBuilder<ControlsSettings>& t);

private:
    void showValues();
};

}  // namespace kz
