/*
 * Plays one controller on an object. Parameters live in maps by name, which game code writes and
 * conditionHolds reads. Each frame tick makes sure the controller is loaded and bound, moves the
 * playing states on, may take a transition, writes the blended pose and calls the events passed.
 * play and crossFade change the same current_ and next_ records from outside that path or from
 * within an event. evaluating_ makes loading and rebinding wait while a pose or events are in
 * progress, and generation_ tells the event loop that the state changed under it.
 */
#include "platform/anim/Animator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <cmath>
#include <vector>

namespace kz {

namespace {

std::vector<std::string>& hashNames() {
    static std::vector<std::string> names;
    return names;
}

// Gives an empty string for 0, negative ids and ids not handed out, which the id overloads treat
// as no parameter. The reference can point into the list, so it must not be kept across a
// stringToHash that adds a name and may move the strings.
const std::string& nameOfHash(int id) {
    static const std::string none;
    const auto& names = hashNames();
    return id >= 1 && id <= static_cast<int>(names.size()) ? names[id - 1] : none;
}

// Writes without building a key string when the name is there already (triggers set every frame).
template <typename V>
void put(std::map<std::string, V, std::less<>>& m, std::string_view name, V value) {
    if (auto it = m.find(name); it != m.end())
        it->second = value;
    else
        m.emplace(std::string(name), value);
}

template <typename V>
V lookup(const std::map<std::string, V, std::less<>>& m, std::string_view name, V fallback) {
    auto it = m.find(name);
    return it == m.end() ? fallback : it->second;
}

// Time sums of frame steps land a hair short of a clip's end; this much counts as there.
constexpr double kTimeSlack = 1e-6;

}  // namespace

// ---------------------------------------------------------------- parameters

bool Animator::getBool(std::string_view name) const { return lookup(bools, name, false); }
void Animator::setBool(std::string_view name, bool value) { put(bools, name, value); }
void Animator::setTrigger(std::string_view name) { put(triggers_, name, true); }
void Animator::resetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) it->second = false;
}
bool Animator::isTriggerSet(std::string_view name) const { return lookup(triggers_, name, false); }
float Animator::getFloat(std::string_view name) const { return lookup(floats_, name, 0.f); }
void Animator::setFloat(std::string_view name, float value) { put(floats_, name, value); }
int Animator::getInteger(std::string_view name) const { return lookup(ints_, name, 0); }
void Animator::setInteger(std::string_view name, int value) { put(ints_, name, value); }

int Animator::stringToHash(std::string_view name) {
    auto& names = hashNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i) + 1;
    names.emplace_back(name);
    return static_cast<int>(names.size());
}
bool Animator::getBool(int id) const {
    const std::string& n = nameOfHash(id);
    return !n.empty() && getBool(n);
}
void Animator::setBool(int id, bool value) {
    const std::string& n = nameOfHash(id);
    if (!n.empty()) setBool(n, value);
}
void Animator::setTrigger(int id) {
    const std::string& n = nameOfHash(id);
    if (!n.empty()) setTrigger(n);
}

// ---------------------------------------------------------------- controller and states

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return controller_ && current_.state >= 0 ? controller_->states[current_.state].name : none;
}

const std::string& Animator::nextStateName() const {
    static const std::string none;
    return controller_ && inTransition_ ? controller_->states[next_.state].name : none;
}

bool Animator::isName(std::string_view stateName) const {
    return controller_ && current_.state >= 0 && controller_->states[current_.state].name == stateName;
}

float Animator::normalizedTime() const {
    if (!controller_ || current_.state < 0) return 0;
    return static_cast<float>(current_.time / controller_->states[current_.state].length());
}

void Animator::onCreate() { ensureController(); }

bool Animator::ensureController() {
    if (evaluating_) return controller_ != nullptr;  // changes made from an event apply next frame
    // A path that failed is not tried again until the field changes, so its error is logged once
    // and not every frame.
    if (loadTried_ && controller == loadedFrom_) {
        if (rebindPending_ && controller_) {
            rebindPending_ = false;
            bindPose();
        }
        return controller_ != nullptr;
    }
    loadTried_ = true;
    loadedFrom_ = controller;
    // Everything that indexes the old controller goes before the load, so a failure leaves no
    // state number or slot behind. The parameter maps stay, and their values carry over to the new
    // controller.
    controller_.reset();
    pose_.clear();
    stateSlot_.clear();
    current_ = next_ = left_ = {};
    inTransition_ = false;
    posed_ = false;
    rebindPending_ = false;
    stateName_.clear();
    ++generation_;
    if (controller.empty()) return false;
    std::string error;
    ControllerHandle c = loadController(controller, error);
    if (!c) {
        log::error("Animator on \"{}\": {}", gameObject().path(), error);
        return false;
    }
    controller_ = std::move(c);
    // Values set before the controller came (scene data, early calls) win over its defaults.
    for (const AnimatorParameter& p : controller_->parameters) switch (p.type) {
            case ParameterType::Bool: bools.try_emplace(p.name, p.boolDefault); break;
            case ParameterType::Trigger: triggers_.try_emplace(p.name, false); break;
            case ParameterType::Int: ints_.try_emplace(p.name, p.intDefault); break;
            case ParameterType::Float: floats_.try_emplace(p.name, p.floatDefault); break;
        }
    bindPose();
    enter(controller_->defaultState, 0);
    return true;
}

// States that use the same clip share a slot, so its curves are bound once. Clips A, B, none, A
// give the slots 0, 1, -1, 0.
void Animator::bindPose() {
    std::vector<ClipHandle> clips;
    stateSlot_.assign(controller_->states.size(), -1);
    for (size_t i = 0; i < controller_->states.size(); ++i) {
        const ClipHandle& clip = controller_->states[i].clip;
        if (!clip) continue;
        size_t slot = 0;
        while (slot < clips.size() && clips[slot] != clip) ++slot;
        if (slot == clips.size()) clips.push_back(clip);
        stateSlot_[i] = static_cast<int>(slot);
    }
    pose_.bind(gameObject(), clips, "Animator on \"" + gameObject().path() + "\"");
}

// Without a controller there is nothing to do, since loading one binds it. During a pose or events
// the request is only noted, and the next ensureController outside them carries it out.
void Animator::rebind() {
    if (!controller_) return;
    if (evaluating_) {
        rebindPending_ = true;
        return;
    }
    bindPose();
}

// Starts a state and drops any fade. eventsDone is the open end of the stretch of events to call:
// a start at 0 sets it to -1, so events at time 0 are called, while a start at 0.5 leaves out
// those at or before 0.5.
void Animator::enter(int state, double time) {
    current_ = {state, time, time, time > 0 ? time : -1};
    next_ = {};
    inTransition_ = false;
    stateName_ = controller_->states[state].name;
    ++generation_;
}

bool Animator::play(std::string_view stateName, float normalizedTime) {
    if (!ensureController()) {
        log::warning("Animator on \"{}\" has no controller to play \"{}\"", gameObject().path(), stateName);
        return false;
    }
    const int i = controller_->stateIndex(stateName);
    if (i < 0) {
        log::warning("Animator on \"{}\": the controller has no state \"{}\"", gameObject().path(), stateName);
        return false;
    }
    const float n = std::isfinite(normalizedTime) && normalizedTime > 0 ? normalizedTime : 0;
    enter(i, static_cast<double>(n) * controller_->states[i].length());
    // Outside a frame's evaluation the new pose is written at once. From an event it is left to a
    // later tick, because the one under way has already written its pose.
    if (!evaluating_) {
        evaluating_ = true;
        applyPose();
        evaluating_ = false;
        posed_ = true;
    }
    return true;
}

bool Animator::crossFade(std::string_view stateName, float duration) {
    // Written this way round so that NaN also becomes a plain play.
    if (!(duration > 0)) return play(stateName);
    if (!ensureController()) {
        log::warning("Animator on \"{}\" has no controller to fade to \"{}\"", gameObject().path(), stateName);
        return false;
    }
    const int i = controller_->stateIndex(stateName);
    if (i < 0) {
        log::warning("Animator on \"{}\": the controller has no state \"{}\"", gameObject().path(), stateName);
        return false;
    }
    // A fade already under way is replaced: current_ plays on and the new target starts from its
    // beginning at weight 0.
    next_ = {i, 0, 0, -1};
    inTransition_ = true;
    transitionDuration_ = duration;
    transitionElapsed_ = 0;
    ++generation_;
    return true;
}

// ---------------------------------------------------------------- each frame

void Animator::afterFrameSteps() { tick(animationDeltaTime(updateMode)); }

// step already holds the animator's speed; the state's own comes on top, so 0.02 at state speed 2
// adds 0.04. exitTimeReached needs prevTime to see a point being crossed.
void Animator::advance(Playing& p, double step) const {
    p.prevTime = p.time;
    p.time += step * controller_->states[p.state].speed;
}

void Animator::tick(float dt) {
    if (!ensureController()) return;
    const ControllerHandle keep = controller_;  // stays whole while events run
    const double step = static_cast<double>(dt) * (std::isfinite(speed) && speed > 0 ? speed : 0.f);
    // Until a pose has been written, even a step of 0 goes on. Later such steps leave before the
    // transitions are tested, so a trigger set while time stands still waits until time moves.
    if (!(step > 0) && posed_) return;  // time stands still: nothing can change
    evaluating_ = true;
    leftThisFrame_ = false;
    advance(current_, step);
    if (inTransition_) {
        advance(next_, step);
        transitionElapsed_ += static_cast<float>(step);
        if (transitionElapsed_ >= transitionDuration_) {
            // The fade is over: the target takes over with the time it has already played and does
            // not restart. The old state is kept because its last step may still have events to
            // call.
            left_ = current_;
            leftThisFrame_ = true;
            current_ = next_;
            next_ = {};
            inTransition_ = false;
            stateName_ = controller_->states[current_.state].name;
            ++generation_;
        }
    }
    // One change of state a frame: a transition that just ended waits a frame for the next.
    if (!inTransition_ && !leftThisFrame_) tryTransitions();
    applyPose();
    posed_ = true;
    // Events last, so they see this frame's pose; the state given up this frame goes first. An
    // event that changes the state or destroys the object ends the rest.
    const unsigned generation = generation_;
    // generation was read after this frame's own transitions, so only a change made by an event
    // makes it differ.
    if (!leftThisFrame_ || fireEvents(left_, generation))
        if (fireEvents(current_, generation) && inTransition_) fireEvents(next_, generation);
    evaluating_ = false;
}

// Transitions from Any go before those of the current state, each group in its stored order; the
// first that holds is taken and the rest are not tested.
bool Animator::tryTransitions() {
    const AnimatorController& c = *controller_;
    for (int i : c.fromAny) {
        const AnimatorTransition& t = c.transitions[i];
        // Without this a condition that stays true, such as a bool, would start the state over
        // again and again.
        if (t.to == current_.state && !t.toSelf) continue;
        if (transitionHolds(t)) return take(t), true;
    }
    for (int i : c.outgoing[current_.state]) {
        const AnimatorTransition& t = c.transitions[i];
        if (transitionHolds(t)) return take(t), true;
    }
    return false;
}

bool Animator::transitionHolds(const AnimatorTransition& t) const {
    if (t.hasExitTime && !exitTimeReached(t.exitTime)) return false;
    for (const TransitionCondition& c : t.conditions)
        if (!conditionHolds(c)) return false;
    return true;
}

// Counts in passes of the state, with the slack added so that 0.9999995 passes as 1. Without
// looping, or from 1 up, the point stays reached once passed: an exit time of 2.5 in a loop means
// two and a half passes since the start.
bool Animator::exitTimeReached(float exitTime) const {
    const AnimatorState& s = controller_->states[current_.state];
    const double length = s.length();
    const double now = current_.time / length + kTimeSlack;
    if (!s.loop || exitTime >= 1) return now >= exitTime;
    // A looping state passes the point once a pass.
    const double before = current_.prevTime / length + kTimeSlack;
    // True only in a frame that crosses the point. For an exit time of 0.75, going from 0.7 to 0.8
    // compares floor(-0.05) = -1 with floor(0.05) = 0 and holds; from 0.8 to 0.9 both are 0.
    return std::floor(before - exitTime) < std::floor(now - exitTime);
}

bool Animator::conditionHolds(const TransitionCondition& c) const {
    const AnimatorParameter& p = controller_->parameters[c.parameter];
    switch (c.mode) {
        case ConditionMode::True: return lookup(bools, p.name, p.boolDefault);
        case ConditionMode::False: return !lookup(bools, p.name, p.boolDefault);
        case ConditionMode::Trigger: return lookup(triggers_, p.name, false);
        default: break;
    }
    const float v = p.type == ParameterType::Int ? static_cast<float>(lookup(ints_, p.name, p.intDefault))
                                                 : lookup(floats_, p.name, p.floatDefault);
    switch (c.mode) {
        case ConditionMode::Greater: return v > c.value;
        case ConditionMode::Less: return v < c.value;
        case ConditionMode::Equals: return v == c.value;
        case ConditionMode::NotEqual: return v != c.value;
        default: return false;
    }
}

// Clears only the triggers this transition asked for; others stay set for a later one.
void Animator::take(const AnimatorTransition& t) {
    for (const TransitionCondition& c : t.conditions)
        if (c.mode == ConditionMode::Trigger) resetTrigger(controller_->parameters[c.parameter].name);
    if (t.duration <= 0) {
        // Must be saved before enter, which overwrites current_; fireEvents still needs the old
        // state.
        left_ = current_;
        leftThisFrame_ = true;
        enter(t.to, 0);
        return;
    }
    // The target is not advanced until the next tick, so this frame has weight 0, but its events
    // at time 0 are already called.
    next_ = {t.to, 0, 0, -1};
    inTransition_ = true;
    transitionDuration_ = t.duration;
    transitionElapsed_ = 0;
    ++generation_;
}

// The playing time grows past the clip, so it is brought back here: 2.5 seconds of a clip of 2
// give 0.5 in a loop and 2 otherwise.
float Animator::clipTimeOf(const Playing& p) const {
    const AnimatorState& s = controller_->states[p.state];
    return s.clip ? clipTimeAt(p.time, s.clip->length, s.loop) : 0.f;
}

void Animator::applyPose() {
    if (!controller_ || current_.state < 0) return;
    pose_.beginPose();
    pose_.sample(0, stateSlot_[current_.state], clipTimeOf(current_));
    float weight = 0;
    if (inTransition_) {
        pose_.sample(1, stateSlot_[next_.state], clipTimeOf(next_));
        weight = transitionDuration_ > 0 ? transitionElapsed_ / transitionDuration_ : 1.f;
    }
    pose_.write(weight, true);
}

bool Animator::fireEvents(Playing& p, unsigned generation) {
    if (p.state < 0) return true;
    const double from = p.eventsDone, to = p.time;
    p.eventsDone = to;  // before any call: an event may replace p
    const AnimatorState& s = controller_->states[p.state];
    if (!s.clip) return true;
    bool going = true;
    forEachEventPassed(*s.clip, from, to, s.loop, [&](const AnimationEvent& e) {
        // The message can run code that calls play or destroys the object, so both are checked
        // after each call. Events skipped this way are not called later, since eventsDone already
        // stands at the end of the stretch.
        sendMessage(e.operation, e.arg);
        going = alive() && generation_ == generation;
        return going;
    });
    return going;
}

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("updateMode", &Animator::updateMode)
        .field("bools", &Animator::bools)
        .state("triggers", &Animator::triggers_)
        .state("floats", &Animator::floats_)
        .state("ints", &Animator::ints_)
        .state("state", &Animator::stateName_)
        .state("inTransition", &Animator::inTransition_)
        .op("setTrigger", &Animator::opSetTrigger)
        .op("resetTrigger", &Animator::opResetTrigger)
        .op("play", &Animator::opPlay);
}

KZ_REGISTER_COMPONENT(Animator);

}  // namespace kz
