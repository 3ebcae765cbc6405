#pragma once
// The throttle-up button: its pointer-down and pointer-up events (bound in scene data through
// an EventTrigger) hold and release Thr.UpPressHold.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class ThrUp : public Component {
public:
    void down();
    void up();

    // A button that is hidden or removed while held gets no pointer-up any more: it lets go
    // itself, so the throttle does not keep rising behind a pause window or in the next scene.
    void onDisable() override;

    static void reflect(TypeBuilder<ThrUp>& t);

private:
    bool holding_ = false;
};

}  // namespace kz
