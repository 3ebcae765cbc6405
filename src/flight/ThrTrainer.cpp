/*
 * Runs the hint from timers and a per-frame glide: startMoving repeats every 3 s and puts the
 * picture at pos1, and eachFrame draws it towards pos2 until the slider rises above zero.
 */
#include "flight/ThrTrainer.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Slider.h"

namespace kz {

void ThrTrainer::beforeFirstFrame() {
    if (store().getInt("hasLearned", 0) == 0) invokeRepeating("startMoving", startTime, 3.f);
}

void ThrTrainer::startMoving() {
    if (sprite) {
        sprite->setActive(true);
        if (pos1) sprite->transform().setPosition(pos1->transform().position());
    }
    move = true;
    invoke("resetPos", 3.f);
}

void ThrTrainer::resetPos() {
    if (sprite && pos1) sprite->transform().setPosition(pos1->transform().position());
}

void ThrTrainer::eachFrame() {
    if (move && sprite && pos2) {
        Transform& t = sprite->transform();
        // Interpolating from the current position covers a share of the remaining distance, so the
        // glide slows near pos2: speed 2 at 0.02 s moves 4% of it per frame.
        t.setPosition(lerp(t.position(), pos2->transform().position(), Time::deltaTime() * speed));
    }
    // Checked even when no hint was started, so a slider already above zero removes the object on
    // the first frame.
    if (slider && slider->value() > 0) {
        store().setInt("hasLearned", 1);
        world().destroy(gameObject());
    }
}

void ThrTrainer::reflect(TypeBuilder<ThrTrainer>& t) {
    t.field("pos2", &ThrTrainer::pos2)
        .field("pos1", &ThrTrainer::pos1)
        .field("sprite", &ThrTrainer::sprite)
        .field("slider", &ThrTrainer::slider)
        .state("move", &ThrTrainer::move)
        .field("speed", &ThrTrainer::speed)
        .field("startTime", &ThrTrainer::startTime)
        .op("startMoving", &ThrTrainer::startMoving)
        .op("resetPos", &ThrTrainer::resetPos);
}

KZ_REGISTER_COMPONENT(ThrTrainer);

}  // namespace kz
