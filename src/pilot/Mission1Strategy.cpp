#include "pilot/Mission1Strategy.h"

#include <algorithm>
#include <cmath>

namespace kz::pilot {

namespace {

using Marker = EnemyMarkers::Marker;

// What a player learns of Mission 1's ship by flying it. Pointer offsets are screen pixels from
// the centre, as the ship reads them: within about 40 of the centre it does not turn, and it
// turns no faster beyond about 440 (pixels past the dead zone in both directions summed).
constexpr float kDeadZone = 40;
constexpr float kFullTurn = 440;
// Past the dead zone the turn is eased in over this many pixels of offset, so the pointer does
// not hop from one side of the dead zone to the other when the target is nearly on.
constexpr float kEaseIn = 20;
// How fast the picture swings for each pixel of offset past the dead zone: pixels a second on a
// 720-line screen (about 0.17 degrees a second), reached after about 0.18 s.
constexpr float kSwing = 1.9f;
constexpr float kSwingLag = 0.18f;
// Pixels of offset past the dead zone for each pixel the target is off the crosshair.
constexpr float kGain = 1.2f;
// Locked, the gun aims by itself: the share of the half screen round the centre where the enemy
// may drift without the ship turning, and how hard it turns once it is out of there.
constexpr float kCalmZone = 0.4f;
constexpr float kCalmGain = 0.5f;
// How quickly a target's seen motion is believed: the share of a new measurement per sixtieth of
// a second (taken per look, a slower frame rate believed it half as fast and led targets wrongly).
constexpr float kTrackBlend = 0.25f;

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The turn the ship makes for a pointer offset on one axis (pixels past the dead zone).
float pastDeadZone(float offset) { return std::copysign(std::max(0.f, std::abs(offset) - kDeadZone), offset); }

// The pointer offset on one axis that asks for `want` pixels past the dead zone.
float withDeadZone(float want) {
    if (want == 0) return 0;
    return want + std::copysign(kDeadZone * std::min(1.f, std::abs(want) / kEaseIn), want);
}

Vec2 limited(Vec2 offset) {
    const float len = length(offset);
    return len > kFullTurn ? offset * (kFullTurn / len) : offset;
}

}  // namespace

void Mission1Strategy::feelTurn(const Sight& seen, const Hand& hand) {
    const float dt = lastNow_ >= 0 ? static_cast<float>(hand.now - lastNow_) : 0.f;
    lastNow_ = hand.now;
    const float scale = seen.screen.y / 720.f;
    const Vec2 offset = hand.pointer - seen.screen * 0.5f;
    // Turning right moves the picture left, raising the nose moves it down.
    const Vec2 wanted = -Vec2(pastDeadZone(offset.x), pastDeadZone(offset.y)) * (kSwing * scale);
    drift_ += (wanted - drift_) * std::clamp(dt / kSwingLag, 0.f, 1.f);
    felt_.push_back({hand.now, drift_});
    while (felt_.size() > 2 && hand.now - felt_[1].time > 1.0) felt_.pop_front();
}

Vec2 Mission1Strategy::driftAt(double time) const {
    Vec2 d{0, 0};
    for (const Felt& f : felt_)
        if (f.time <= time + 1e-6) d = f.drift;
    return d;
}

Vec2 Mission1Strategy::driftSince(double time) const {
    Vec2 shift{0, 0};
    for (size_t i = 1; i < felt_.size(); ++i)
        if (felt_[i].time > time + 1e-6) shift += felt_[i].drift * static_cast<float>(felt_[i].time - felt_[i - 1].time);
    return shift;
}

void Mission1Strategy::track(const Sight& seen) {
    std::map<unsigned long long, Track> next;
    for (const Marker& m : seen.enemies) {
        if (m.kind != Marker::Kind::Bracket) continue;
        Track t;
        t.position = m.position;
        t.time = seen.time;
        if (auto it = tracks_.find(m.id); it != tracks_.end() && seen.time > it->second.time) {
            const Vec2 measured = (m.position - it->second.position) / static_cast<float>(seen.time - it->second.time);
            const float sixtieths = static_cast<float>(seen.time - it->second.time) * 60.f;
            const float share = 1.f - std::pow(1.f - kTrackBlend, sixtieths);
            t.velocity = it->second.velocity + (measured - it->second.velocity) * share;
        }
        next[m.id] = t;
    }
    tracks_.swap(next);
}

Vec2 Mission1Strategy::ownMotion(const Marker& m, double seenAt) const {
    // What is left of its motion on the screen once the ship's own turning is taken out.
    auto it = tracks_.find(m.id);
    if (it == tracks_.end()) return {0, 0};
    return it->second.velocity - driftAt(seenAt);
}

Vec2 Mission1Strategy::whereNow(const Marker& m, const Sight& seen, const Hand& hand) const {
    const float late = static_cast<float>(hand.now - seen.time);
    if (late <= 0) return m.position;
    return m.position + ownMotion(m, seen.time) * late + driftSince(seen.time);
}

const Marker* Mission1Strategy::choose(const Sight& seen) {
    // How each enemy's distance went since the last look: closing in or moving away.
    auto closing = [&](const Marker& m) {
        auto it = lastDistance_.find(m.id);
        return it == lastDistance_.end() || m.distance <= it->second;
    };
    // What matters most is an enemy the gun reaches now, and of those one already moving off;
    // one off screen costs a turn first.
    auto urgency = [&](const Marker& m) {
        float u = m.distance;
        if (m.inRange) u -= 1000;
        if (m.inRange && !closing(m)) u -= 500;
        if (m.kind == Marker::Kind::Arrow) u += 150;
        return u;
    };
    const Marker* best = nullptr;
    const Marker* locked = nullptr;
    const Marker* current = nullptr;
    for (const Marker& m : seen.enemies) {
        if (m.locked) locked = &m;
        if (m.id == target_) current = &m;
        if (!best || urgency(m) < urgency(*best)) best = &m;
    }
    // The gun holds its lock while the enemy is in view: keep at it while it can be shot or is
    // still coming; drop it (by turning away) only for one the gun reaches now.
    if (locked && (locked->inRange || closing(*locked)) && !(best && best->inRange && !locked->inRange)) best = locked;
    // Stay with the one chosen unless another is clearly more urgent.
    else if (current && best && current != best && urgency(*current) < urgency(*best) + 120) best = current;
    lastDistance_.clear();
    for (const Marker& m : seen.enemies) lastDistance_[m.id] = m.distance;
    return best;
}

Vec2 Mission1Strategy::acquire(const Sight& seen, Vec2 target, Vec2 targetMotion, Vec2 under) const {
    const float scale = seen.screen.y / 720.f;
    // The turn whose swing keeps pace with the target (one drifting right is held still by a
    // turn to the right), and more to close the gap to the crosshair.
    const Vec2 follow = targetMotion / (kSwing * scale);
    const Vec2 close = (target - under) * kGain;
    const Vec2 want = close + follow;
    return seen.screen * 0.5f + limited(Vec2(withDeadZone(want.x), withDeadZone(want.y)));
}

Vec2 Mission1Strategy::keepInView(const Sight& seen, Vec2 target, Vec2 targetMotion) const {
    const float scale = seen.screen.y / 720.f;
    const Vec2 centre = seen.screen * 0.5f;
    Vec2 want{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        const float e = target[axis] - centre[axis];
        const float slack = kCalmZone * centre.y * (axis == 0 ? seen.screen.x / seen.screen.y : 1.f);
        if (std::abs(e) > slack) want[axis] = std::copysign(kCalmGain * (std::abs(e) - slack), e);
        // Heading further out: keep pace with it, half way.
        if (targetMotion[axis] * e > 0) want[axis] += 0.5f * targetMotion[axis] / (kSwing * scale);
    }
    return centre + limited(Vec2(withDeadZone(want.x), withDeadZone(want.y)));
}

void Mission1Strategy::decide(const Sight& seen, const Hand& hand, const PilotSkill& skill, PilotIntent& out) {
    feelTurn(seen, hand);
    track(seen);
    const Vec2 centre = seen.screen * 0.5f;
    if (seen.crosshair && !seen.locked) {
        crosshairRest_ = *seen.crosshair;
        restKnown_ = true;
    }
    const Vec2 rest = restKnown_ ? crosshairRest_ : centre;

    const Marker* m = choose(seen);
    target_ = m ? m->id : 0;
    if (!m) {
        out.aim = centre;  // nothing to see: hold the heading
    } else if (m->kind == Marker::Kind::Arrow) {
        out.aim = centre + m->direction * kFullTurn;  // turn hard toward it
    } else {
        const Vec2 now = whereNow(*m, seen, hand);
        const Vec2 motion = ownMotion(*m, seen.time);
        out.aim = m->locked ? keepInView(seen, now, motion) : acquire(seen, now, motion, rest);
    }

    // The trigger: a locked enemy that the HUD calls in range, and the gun not too hot.
    const float temperature = seen.gunTemperature.value_or(0);
    if (seen.overheated || temperature >= skill.stopFiringAt) triggerHeld_ = false;
    else if (temperature <= skill.resumeFiringAt) triggerHeld_ = true;
    out.fire = triggerHeld_ && m && m->locked && m->inRange && !seen.overheated;
}

}  // namespace kz::pilot
