#include "pilot/Pilot.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace kz::pilot {

namespace {

constexpr Key kHeldKeys[3] = {Key::Space, Key::W, Key::S};
// How long a memory is kept past the reaction time.
constexpr double kMemory = 0.1;

float gaussian(Random& r) {
    // Sum of uniforms: close enough to normal, and the same numbers everywhere.
    float s = 0;
    for (int i = 0; i < 6; ++i) s += r.value();
    return (s - 3.f) * std::sqrt(2.f);
}

}  // namespace

Pilot::Pilot(Engine& engine, PilotSkill skill, std::uint64_t seed)
    : engine_(engine), skill_(std::move(skill)), random_(seed * 0x9E3779B97F4A7C15ull + 7) {
    log::info("Pilot \"{}\" at the controls", skill_.name);
}

Pilot::~Pilot() = default;

const Sight& Pilot::remembered(double now) const {
    // The newest sight at least a reaction time old (the oldest one while memory fills).
    for (auto it = memory_.rbegin(); it != memory_.rend(); ++it)
        if (now - it->time >= skill_.reactionTime - 1e-6) return *it;
    return memory_.front();
}

void Pilot::hold(Key key, bool down) {
    for (int i = 0; i < 3; ++i)
        if (kHeldKeys[i] == key && keys_[i] != down) {
            keys_[i] = down;
            Input::setKey(key, down);
        }
}

void Pilot::letGo() {
    for (Key k : kHeldKeys) hold(k, false);
}

void Pilot::moveHand(const Sight& now, Vec2 aim, float dt) {
    const float scale = now.screen.y / 720.f;
    if (cursor_.x < 0) cursor_ = now.screen * 0.5f;
    // The wobble glides from one random offset to the next.
    if (skill_.aimNoise > 0) {
        wobbleClock_ += dt;
        if (wobbleClock_ >= skill_.wobbleTime) {
            wobbleClock_ = 0;
            wobbleFrom_ = wobble_;
            wobbleTo_ = Vec2(gaussian(random_), gaussian(random_)) * (skill_.aimNoise * scale);
        }
        const float t = std::clamp(wobbleClock_ / skill_.wobbleTime, 0.f, 1.f);
        wobble_ = wobbleFrom_ + (wobbleTo_ - wobbleFrom_) * t;
    }
    // The hand knows where it has put the pointer: it steers by the pointer it sees now, closing
    // a share of the way (handShare) so that it comes in smoothly instead of jumping past.
    Vec2 step = (aim + wobble_ - now.pointer) * (skill_.handSpeed > 0 ? handShare(dt) : 1.f);
    if (skill_.handSpeed > 0) {
        const float most = skill_.handSpeed * scale * dt;
        const float len = std::sqrt(step.x * step.x + step.y * step.y);
        if (len > most) step *= most / len;
    }
    if (step == Vec2(0, 0)) return;
    Input::addMouseDelta(step);
    cursor_ = glm::clamp(cursor_ + step, Vec2(0, 0), now.screen);
    Input::setMousePosition(cursor_);
}

void Pilot::pollInput() {
    const double now = engine_.time().unscaledTime;
    const float dt = engine_.time().unscaledDeltaTime;
    World& world = engine_.world();

    const std::string& scene = engine_.scenes().activeSceneName();
    if (scene != scene_) {
        scene_ = scene;
        strategy_ = strategyFor(scene);
        memory_.clear();
        letGo();
    }

    memory_.push_back(look(world, now));
    while (memory_.size() > 2 && now - memory_[1].time > skill_.reactionTime + kMemory) memory_.pop_front();
    const Sight& current = memory_.back();
    const Sight& seen = remembered(now);
    if (!strategy_ || !current.flying || !seen.flying) {
        letGo();
        return;
    }

    PilotIntent intent;
    strategy_->decide(seen, Hand{now, current.pointer}, skill_, intent);
    if (intent.aim) moveHand(current, *intent.aim, dt);
    hold(Key::Space, intent.fire);
    hold(Key::W, intent.thrust > 0);
    hold(Key::S, intent.thrust < 0);
}

}  // namespace kz::pilot
