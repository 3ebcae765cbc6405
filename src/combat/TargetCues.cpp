/*
 * Turns the gun's running counts and lock state into short cues by comparing them with what the
 * last frame saw. eachFrame starts tones and sets the two marker timers; onOverlayDraw only reads
 * those timers and draws the strokes round the crosshair. When the gun is missing, both do
 * nothing.
 */
#include "combat/TargetCues.h"

#include "combat/HudShapes.h"
#include "combat/PlayerShooting.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Overlay.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>

namespace kz {

void TargetCues::tone(float pitch) {
    if (AudioSource* source = lockTone.get(); source && source->isActiveAndEnabled()) {
        source->pitch = pitch;
        source->play();
    }
}

void TargetCues::eachFrame() {
    PlayerShooting* shooter = gun.get();
    if (!shooter) return;
    const float dt = Time::unscaledDeltaTime();
    // Counted down before new hits are looked at, so a fresh marker starts with its full time.
    hitLeft_ = std::max(0.f, hitLeft_ - dt);
    killLeft_ = std::max(0.f, killLeft_ - dt);
    // The first look only learns the counts.
    if (hitsSeen_ >= 0 && shooter->hitCount() > hitsSeen_) hitLeft_ = hitMarkerTime;
    // Several kills in one frame, or another while the marker shows, restart the one timer and do
    // not add up.
    if (killsSeen_ >= 0 && shooter->killCount() > killsSeen_) killLeft_ = killMarkerTime;
    hitsSeen_ = shooter->hitCount();
    killsSeen_ = shooter->killCount();

    // The lock is decided in the physics steps; the tones follow it once per change.
    const GameObject* target = shooter->lockedEnemy();
    const bool locked = target != nullptr;
    const bool inRange = locked && shooter->inRange(*target);
    // A lock taken already in range sounds once, at the higher pitch; the else keeps the second
    // tone from following it.
    if (locked && !wasLocked_) tone(inRange ? inRangePitch : 1);
    else if (inRange && !wasInRange_) tone(inRangePitch);
    wasLocked_ = locked;
    wasInRange_ = inRange;
}

void TargetCues::onDisable() {
    // With the lock flags cleared, a lock still held when the component is enabled again sounds as
    // a new one.
    hitLeft_ = killLeft_ = 0;
    wasLocked_ = wasInRange_ = false;
}

void TargetCues::onOverlayDraw() {
    if (!OverlayPainter::active() || (hitLeft_ <= 0 && killLeft_ <= 0)) return;
    PlayerShooting* shooter = gun.get();
    GameObject* cross = shooter ? shooter->nisangah.get() : nullptr;
    if (!cross || !cross->activeInHierarchy()) return;
    const std::optional<UiRect> r = screenRectOf(*cross);
    if (!r) return;
    const float H = static_cast<float>(Screen::height());
    const float scale = H / 720.f;
    // The rectangle and the painter measure height from opposite edges: at a height of 720, y 100
    // becomes 620.
    const Vec2 c{r->center().x, H - r->center().y};
    // A kill marker wins when both timers run.
    const bool kill = killLeft_ > 0;
    // The strokes sit just outside the crosshair's ring, on its diagonals.
    const float inner = std::min(r->w, r->h) * 0.32f + (kill ? 6 : 2) * scale;
    // Lengths are set for a screen 720 high: at 1080 the scale is 1.5, so a kill stroke is 24
    // pixels long, a hit stroke 15.
    const float outer = inner + (kill ? 16 : 10) * scale;
    const float width = (kill ? 3.5f : 2.5f) * scale;
    const Color colour = kill ? killColor : hitColor;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            // 0.7071 is 1/√2, which makes the diagonal a unit vector, so inner and outer are true
            // distances from the centre.
            const Vec2 d = Vec2(sx, sy) * 0.70710678f;
            hud::line(c + d * inner, c + d * outer, width, colour);
        }
}

void TargetCues::reflect(TypeBuilder<TargetCues>& t) {
    t.field("gun", &TargetCues::gun)
        .field("lockTone", &TargetCues::lockTone)
        .field("inRangePitch", &TargetCues::inRangePitch)
        .field("hitMarkerTime", &TargetCues::hitMarkerTime)
        .field("killMarkerTime", &TargetCues::killMarkerTime)
        .field("hitColor", &TargetCues::hitColor)
        .field("killColor", &TargetCues::killColor);
}

KZ_REGISTER_COMPONENT(TargetCues);

}  // namespace kz
