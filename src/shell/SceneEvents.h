#pragma once
// Camera shakes for scene events and controls: a one-off shake (from a point, fading with
// distance, or of every camera), and a sustained shake switched on and off and paused by
// toggles. The toggles' bool argument is ignored.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/packages/CameraShake.h"

namespace kz {

class SceneEvents : public Component {
public:
    ShakePreset shakePreset;
    Ref<GameObject> fromPosition;     // where a one-off shake starts; none: every camera alike
    float fromPositionDistance = 0;   // reach of a shake from that point

private:
    ShakeHandle shakeInstance;  // the sustained shake in progress, or none

public:
    void ShakeOnce();
    void UIToggleShake(bool enabled);
    void UITogglePause(bool enabled);

    bool sustainedShake() const { return shakeInstance != nullptr; }

    static void reflect(TypeBuilder<SceneEvents>& t);
};

}  // namespace kz
