#pragma once
// The scripted pilot: plays a mission the way a person at a desktop does, through the input
// devices only. Each frame, in the input poll, it looks at the screen (Sight), remembers what
// it saw, lets the scene's strategy decide from what it saw a reaction time ago, and moves the
// mouse toward where the strategy wants the pointer (at most at its hand speed, with its aim's
// wobble), holds Space to fire and W or S to thrust. It never touches the game's state: the
// outcome is in the trace and the settings store as for a person.
//
// Plugged in by the program (--pilot human|perfect, --seed N for its wobble as for the game).
#include "pilot/PilotSkill.h"
#include "pilot/PilotStrategy.h"
#include "pilot/Sight.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/input/Keys.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace kz::pilot {

class Pilot : public EngineSystem {
public:
    SystemKind kind() const override { return SystemKind::InputDriver; }
    Pilot(Engine& engine, PilotSkill skill, std::uint64_t seed);
    ~Pilot() override;

    void pollInput() override;

    const PilotSkill& skill() const { return skill_; }

private:
    const Sight& remembered(double now) const;
    void moveHand(const Sight& now, Vec2 aim, float dt);
    void hold(Key key, bool down);
    void letGo();

    Engine& engine_;
    PilotSkill skill_;
    Random random_;
    std::deque<Sight> memory_;
    std::string scene_;
    std::unique_ptr<PilotStrategy> strategy_;
    Vec2 cursor_{-1, -1};  // where the mouse is, pixels from the bottom left
    Vec2 wobble_{0, 0}, wobbleFrom_{0, 0}, wobbleTo_{0, 0};
    float wobbleClock_ = 0;
    bool keys_[3] = {false, false, false};  // Space, W, S as the pilot holds them
};

}  // namespace kz::pilot
