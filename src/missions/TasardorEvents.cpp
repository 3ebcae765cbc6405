/*
 * Runs a one-way encounter as a chain of flags and delayed calls. eachFrame measures two distances
 * and latches CaradInRange and knockMe, each starting its stage once. MoveBall and KnockBack,
 * called through invoke, switch the ball's flight on and off, while eachPhysicsStep does the
 * moving that the flags ask for.
 */
#include "missions/TasardorEvents.h"

#include "missions/JoystickPlayerExample.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <limits>

namespace kz {

namespace {

// Moves `object` straight toward `target` by at most `step`, stopping on it.
void moveTowards(Transform& object, const Vec3& target, float step) {
    const Vec3 way = target - object.position();
    const float left = glm::length(way);
    // Testing `left <= step` first also keeps a zero distance out of the division. With 10 units
    // left and a step of 1, the object goes a tenth of the way.
    object.setPosition(left <= step ? target : object.position() + way * (step / left));
}

}  // namespace

void TasardorEvents::beforeFirstFrame() {
    animator = Ref(gameObject().getComponent<Animator>());
    if (GameObject* c = Caradhras.get()) animatorCaradhras = Ref(c->getComponent<Animator>());
}

void TasardorEvents::eachFrame() {
    // Infinity stands for a missing object, so neither distance test below can pass without both
    // of its ends.
    constexpr float kFar = std::numeric_limits<float>::infinity();
    const GameObject* character = Caradhras.get();
    distCurrent = character ? glm::length(character->transform().position() - transform().position()) : kFar;
    const GameObject* ball = goldShield.get();
    const GameObject* target = ballPos.get();
    ballDistance = ball && target ? glm::length(ball->transform().position() - target->transform().position()) : kFar;

    // This test does not wait for the encounter: a shield resting within 1 unit of `ballPos` sets
    // off the knock-back by itself.
    if (ballDistance < kBallArrived && !knockMe) {
        // Set here and not in KnockBack, so the call is requested once; the flag alone already
        // lets the physics steps slide the character.
        knockMe = true;
        invoke("KnockBack", 0);
    }
    // The latch keeps the entrance from replaying when the character leaves the range and returns.
    if (!CaradInRange && distCurrent < distanceToTrigger) {
        if (GameObject* m = model.get()) m->setActive(true);
        CaradInRange = true;
        if (GameObject* c = Caradhras.get())
            if (auto* mover = c->getComponent<JoystickPlayerExample>()) mover->setEnabled(false);
        if (Animator* a = animator.get()) a->setTrigger("QRunRoll");
        if (Animator* a = animatorCaradhras.get()) {
            a->setBool("Run", false);
            a->setTrigger("Chrunch");
        }
        invoke("MoveBall", sure);
    }
}

void TasardorEvents::eachPhysicsStep() {
    // One speed serves both the ball and the character: at 50, a 0.02 s step covers 1 unit.
    const float step = Time::deltaTime() * knockSpeed;
    if (ballMove)
        if (GameObject* ball = goldShield.get(); ball && ballPos) moveTowards(ball->transform(), ballPos->transform().position(), step);
    if (knockMe)
        if (GameObject* c = Caradhras.get(); c && knockToPos) moveTowards(c->transform(), knockToPos->transform().position(), step);
}

void TasardorEvents::MoveBall() {
    ballMove = true;
    GameObject* ball = goldShield.get();
    if (!ball) return;
    if (GameObject* c = Caradhras.get()) ball->transform().setParent(&c->transform(), true);
    // The scale is local, so it is set after the parenting and counts relative to the character. A
    // negative `ballScale` also mirrors the ball.
    ball->transform().setLocalScale(Vec3(ballScale));
}

void TasardorEvents::KnockBack() {
    // Ends the ball's own flight; as the character's child it is then carried along by the slide.
    ballMove = false;
    if (Animator* a = animatorCaradhras.get()) a->setBool("KnockBack", true);
    // A static flag, shared by all JoystickPlayerExample components and not tied to this
    // character.
    JoystickPlayerExample::Knocking = true;
}

void TasardorEvents::reflect(TypeBuilder<TasardorEvents>& t) {
    // MoveBall and KnockBack are registered below under the names eachFrame passes to invoke, so
    // the two places have to stay in step.
    t.field("Caradhras", &TasardorEvents::Caradhras)
        .state("CaradInRange", &TasardorEvents::CaradInRange)
        .state("distCurrent", &TasardorEvents::distCurrent)
        .field("distanceToTrigger", &TasardorEvents::distanceToTrigger)
        .field("model", &TasardorEvents::model)
        .state("animator", &TasardorEvents::animator)
        .state("animatorCaradhras", &TasardorEvents::animatorCaradhras)
        .field("goldShield", &TasardorEvents::goldShield)
        .state("ballMove", &TasardorEvents::ballMove)
        .state("knockMe", &TasardorEvents::knockMe)
        .field("ballPos", &TasardorEvents::ballPos)
        .field("knockToPos", &TasardorEvents::knockToPos)
        .field("knockSpeed", &TasardorEvents::knockSpeed)
        .field("ballScale", &TasardorEvents::ballScale)
        .field("sure", &TasardorEvents::sure)
        .state("ballDistance", &TasardorEvents::ballDistance)
        .op("MoveBall", &TasardorEvents::MoveBall)
        .op("KnockBack", &TasardorEvents::KnockBack);
}

KZ_REGISTER_COMPONENT(TasardorEvents);

}  // namespace kz
