#pragma once
// A background switcher for a drop-down list: ChangeSkybox() (bound to the list's value change)
// makes Skyboxes[selected index] the scene's sky. An index with no entry changes nothing, so
// the list must hold one entry per background.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

#include <vector>

namespace kz {

class Dropdown;

class SkyboxChanger : public Component {
public:
    std::vector<MaterialRef> Skyboxes;

private:
    Dropdown* _dropdown = nullptr;

public:
    void onCreate() override;
    void ChangeSkybox();

    static void reflect(TypeBuilder<SkyboxChanger>& t);
};

}  // namespace kz
