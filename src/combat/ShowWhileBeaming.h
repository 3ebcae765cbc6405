#pragma once
// Shows `glow` while a beam weapon on this object (or below it) fires: the weapon says
// "OnZolvexBeaming" every frame it burns and "OnZolvexStopBeaming" every frame it does not. A
// laser aimed at the player runs along the line of sight and shows as little more than a point;
// a glow at its muzzle (a light, a flare) says from any side that it is burning.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class ShowWhileBeaming : public Component {
public:
    Ref<GameObject> glow;

    void OnZolvexBeaming() { show(true); }
    void OnZolvexStopBeaming() { show(false); }

    void beforeFirstFrame() override { show(false); }

    static void reflect(TypeBuilder<ShowWhileBeaming>& t);

private:
    void show(bool on);
};

}  // namespace kz
