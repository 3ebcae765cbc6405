#pragma once
// The gun's feedback on the HUD: a short tone when the lock takes an enemy and a higher one
// when the locked enemy comes within the gun's range, and a hit marker round the crosshair for
// every shot that strikes (four short strokes; bigger and longer when the shot destroys).
// Hit marker times run on unscaled time, so a marker is not left standing behind a pause.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class AudioSource;
class PlayerShooting;

class TargetCues : public Component {
public:
    Ref<PlayerShooting> gun;
    Ref<AudioSource> lockTone;  // played at pitch 1 on a lock, `inRangePitch` when in range
    float inRangePitch = 1.5f;
    float hitMarkerTime = 0.18f;   // seconds a hit marker shows
    float killMarkerTime = 0.45f;  // ... and a kill marker
    Color hitColor{1, 1, 1, 0.95f};
    Color killColor{1, 0.3f, 0.2f, 1};

    void eachFrame() override;
    void onDisable() override;
    void onOverlayDraw() override;

    // Seen from outside (tests, the pilot): a hit or a kill marker is on screen.
    bool showsHitMarker() const { return hitLeft_ > 0; }
    bool showsKillMarker() const { return killLeft_ > 0; }

    static void reflect(TypeBuilder<TargetCues>& t);

private:
    void tone(float pitch);

    bool wasLocked_ = false, wasInRange_ = false;
    int hitsSeen_ = -1, killsSeen_ = -1;
    float hitLeft_ = 0, killLeft_ = 0;
};

}  // namespace kz
