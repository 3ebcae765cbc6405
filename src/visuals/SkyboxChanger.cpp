/*
 * Looks the drop-down up once at creation, then uses its current value as an index into Skyboxes
 * each time ChangeSkybox() runs.
 */
#include "visuals/SkyboxChanger.h"

#include "platform/core/Log.h"
#include "platform/render/Light.h"
#include "platform/ui/Dropdown.h"

namespace kz {

void SkyboxChanger::onCreate() { _dropdown = getComponent<Dropdown>(); }

void SkyboxChanger::ChangeSkybox() {
    if (!_dropdown) return;
    const int index = _dropdown->value();
    // The range is tested before the element, so a negative value or an empty list never reaches
    // Skyboxes[index].
    if (index < 0 || index >= static_cast<int>(Skyboxes.size()) || !Skyboxes[index]) {
        log::warning("SkyboxChanger: no background for entry {}", index);
        return;
    }
    RenderSettings::setSkybox(Skyboxes[index]);
}

void SkyboxChanger::reflect(TypeBuilder<SkyboxChanger>& t) {
    t.field("Skyboxes", &SkyboxChanger::Skyboxes).op("ChangeSkybox", &SkyboxChanger::ChangeSkybox);
}

KZ_REGISTER_COMPONENT(SkyboxChanger);

}  // namespace kz
