/*
 * Connects the control widgets with the stored control settings in both directions.
 * beforeFirstFrame fills the widgets from ControlSettings::read, and the setters write single
 * values back through storeControl under the entries of controlLayout. The sliders are the source
 * for the labels: showValues reads them after a change, so label and slider agree.
 */
#include "shell/ControlsSettings.h"

#include "flight/ControlSettings.h"
#include "localization/LocalizedPercent.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace kz {

void ControlsSettings::beforeFirstFrame() {
    const ControlLayout& layout = controlLayout();
    const ControlSettings now = ControlSettings::read();
    // The layout's limits go in before the value, so the stored sensitivity is placed within the
    // right range. Setting it without notifying keeps this fill-in from being taken for a player's
    // change. A widget that is not assigned is skipped.
    if (Slider* s = sensitivitySlider.get()) {
        s->minValue = layout.sensitivity.min;
        s->maxValue = layout.sensitivity.max;
        s->setValueWithoutNotify(now.sensitivity);
    }
    if (Slider* s = deadZoneSlider.get()) {
        s->minValue = layout.joystickDeadZone.min;
        s->maxValue = layout.joystickDeadZone.max;
        s->setValueWithoutNotify(now.joystickDeadZone);
    }
    if (Toggle* t = invertToggle.get()) t->setIsOnWithoutNotify(now.invertVertical);
    const int source = static_cast<int>(now.steering);
    // The steering source doubles as the index into the toggles. With four toggles the last usable
    // source is 3; a higher one leaves them as they are.
    if (source < static_cast<int>(steeringToggles.size()))
        if (Toggle* t = steeringToggles[source].get()) t->setIsOnWithoutNotify(true);
    showValues();
}

// Takes the value from the slider rather than from an argument. Without a slider nothing is
// stored.
void ControlsSettings::setSensitivity() {
    if (Slider* s = sensitivitySlider.get()) storeControl(controlLayout().sensitivity, s->value());
    showValues();
}

// Stored as a number like the other controls: 1 for inverted, 0 for normal.
void ControlsSettings::setInvertVertical(bool on) { storeControl(controlLayout().invertVertical, on ? 1.f : 0.f); }

void ControlsSettings::setDeadZone() {
    if (Slider* s = deadZoneSlider.get()) storeControl(controlLayout().joystickDeadZone, s->value());
    showValues();
}

// The toggle's index is stored as it comes, so source 2 becomes 2.0; beforeFirstFrame later turns
// the setting back into an index.
void ControlsSettings::SetSteering(int source) { storeControl(controlLayout().steering, static_cast<float>(source)); }

// Each label needs both its slider and its text object. The value is a fraction: 1.25 reads as
// 125%.
void ControlsSettings::showValues() {
    if (Slider* s = sensitivitySlider.get())
        if (Text* label = sensitivityValue.get()) label->setText(localizedPercent(s->value()));
    if (Slider* s = deadZoneSlider.get())
        if (Text* label = deadZoneValue.get()) label->setText(localizedPercent(s->value()));
}

void ControlsSettings::reflect(TypeBuilder<ControlsSettings>& t) {
    t.field("sensitivitySlider", &ControlsSettings::sensitivitySlider)
        .field("sensitivityValue", &ControlsSettings::sensitivityValue)
        .field("invertToggle", &ControlsSettings::invertToggle)
        .field("deadZoneSlider", &ControlsSettings::deadZoneSlider)
        .field("deadZoneValue", &ControlsSettings::deadZoneValue)
        .field("steeringToggles", &ControlsSettings::steeringToggles)
        .op("setSensitivity", &ControlsSettings::setSensitivity)
        .op("setInvertVertical", &ControlsSettings::setInvertVertical)
        .op("setDeadZone", &ControlsSettings::setDeadZone)
        .op("SetSteering", &ControlsSettings::SetSteering);
}

KZ_REGISTER_COMPONENT(ControlsSettings);

}  // namespace kz
