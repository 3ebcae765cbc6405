/*
 * Hides an object's children at creation, then throws them outward once and shrinks them until
 * they are hidden again. eachFrame polls the cue until Break runs, and from then on moves the
 * pieces. Break fixes each piece's velocity, spin and starting scale, and the later frames only
 * read them.
 */
#include "visuals/Shatter.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

#include <algorithm>

namespace kz {

void Shatter::onCreate() {
    pieces_.clear();
    for (Transform* child : transform().children()) {
        pieces_.push_back({Ref<GameObject>(&child->gameObject())});
        child->gameObject().setActive(false);
    }
}

void Shatter::Break() {
    // A second call would restart the age and draw new velocities in mid-flight.
    if (broken_) return;
    broken_ = true;
    age_ = 0;
    Random& rng = Random::shared();
    for (Piece& p : pieces_) {
        GameObject* go = p.object.get();
        if (!go) continue;
        Vec3 out = go->transform().localPosition();
        // A piece at the centre has no outward direction, and normalizing a zero vector would give
        // NaN; a random direction is tried first, then straight up.
        if (glm::length(out) < 1e-4f) out = {rng.range(-1.f, 1.f), rng.range(-1.f, 1.f), rng.range(-1.f, 1.f)};
        if (glm::length(out) < 1e-4f) out = {0, 1, 0};
        p.velocity = glm::normalize(out) * rng.range(speed.min, speed.max);
        Vec3 axis{rng.range(-1.f, 1.f), rng.range(-1.f, 1.f), rng.range(-1.f, 1.f)};
        p.axis = glm::length(axis) > 1e-3f ? glm::normalize(axis) : Vec3{0, 1, 0};
        p.rate = rng.range(-spin, spin);
        // Kept because each frame scales from this value; shrinking the current scale instead
        // would compound.
        p.scale = go->transform().localScale();
        go->setActive(true);
    }
}

void Shatter::eachFrame() {
    if (!broken_) {
        if (ParticleSystem* c = cue.get(); c && c->isPlaying()) Break();
        return;
    }
    const float dt = Time::deltaTime();
    if (dt <= 0) return;
    age_ += dt;
    // Share of the lifetime left: with 6 s, age 4.5 gives 0.25, which the doubling below turns
    // into half size. A lifetime of zero or less hides the pieces on the first frame that has
    // length.
    const float left = lifetime > 0 ? std::clamp(1 - age_ / lifetime, 0.f, 1.f) : 0.f;
    for (Piece& p : pieces_) {
        GameObject* go = p.object.get();
        if (!go) continue;
        if (left <= 0) {
            go->setActive(false);
            continue;
        }
        Transform& t = go->transform();
        t.setLocalPosition(t.localPosition() + p.velocity * dt);
        t.setLocalRotation(glm::angleAxis(glm::radians(p.rate * dt), p.axis) * t.localRotation());
        // Full size for the first half of its flight, then shrinking away.
        t.setLocalScale(p.scale * std::min(1.f, left * 2));
    }
}

void Shatter::reflect(TypeBuilder<Shatter>& t) {
    t.field("cue", &Shatter::cue)
        .field("speed", &Shatter::speed)
        .field("spin", &Shatter::spin)
        .field("lifetime", &Shatter::lifetime)
        .state("broken", &Shatter::broken_)
        .op("Break", &Shatter::Break);
}

KZ_REGISTER_COMPONENT(Shatter);

}  // namespace kz
