#pragma once
// Makes a material start glowing 3 s into the game: its "_Emission" keyword is switched off
// when the component is created and on from the first frame at which the game clock (not the
// object's own age) has reached 3 s, so an object made later glows from its first frame.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

namespace kz {

class EmissionControl : public Component {
public:
    MaterialRef material;

    static constexpr double kGlowAfterSeconds = 3;

    void onCreate() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<EmissionControl>& t);
};

}  // namespace kz
