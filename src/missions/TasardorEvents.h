#pragma once
// The boss encounter: when the stick-driven character (`Caradhras`) comes closer than
// `distanceToTrigger`, the boss model shows and rolls in ("QRunRoll"), the character loses the
// stick, stops running and crunches ("Chrunch"). `sure` seconds later the golden shield ball
// goes to the character (its child, scaled to `ballScale`) and flies with it toward `ballPos`;
// once the ball is within 1 unit of that point the character is knocked back ("KnockBack") and
// keeps sliding toward `knockToPos` at `knockSpeed`. Nothing resets the encounter.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Animator;

class TasardorEvents : public Component {
public:
    Ref<GameObject> Caradhras;

private:
    bool CaradInRange = false;
    float distCurrent = 0;

public:
    float distanceToTrigger = 0;
    Ref<GameObject> model;  // inactive until the encounter

private:
    Ref<Animator> animator;           // the boss's own
    Ref<Animator> animatorCaradhras;  // the character's

public:
    Ref<GameObject> goldShield;

private:
    bool ballMove = false;
    bool knockMe = false;

public:
    Ref<GameObject> ballPos;
    Ref<GameObject> knockToPos;
    float knockSpeed = 50;
    float ballScale = -0.8116234f;
    float sure = 22;

private:
    float ballDistance = 0;

public:
    static constexpr float kBallArrived = 1;

    void beforeFirstFrame() override;
    void eachFrame() override;
    void eachPhysicsStep() override;
    void MoveBall();
    void KnockBack();

    bool inRange() const { return CaradInRange; }
    bool ballFlying() const { return ballMove; }
    bool knocking() const { return knockMe; }

    static void reflect(TypeBuilder<TasardorEvents>& t);
};

}  // namespace kz
