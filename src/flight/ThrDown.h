#pragma once
// The throttle-down button: its pointer-down and pointer-up events (bound in scene data through
// an EventTrigger) hold and release Thr.DownPressHold.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class ThrDown : public Component {
public:
    void down();
    void up();

    // A button that is hidden or removed while held gets no pointer-up any more: it lets go
    // itself, so the throttle does not keep falling behind a pause window or in the next scene.
    void onDisable() override;

    static void reflect(TypeBuilder<ThrDown>& t);

private:
    bool holding_ = false;
};

}  // namespace kz
