#include "platform/render/ParticleSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Messages.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/core/Engine.h"
#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <cmath>

namespace kz {

bool FieldTraits<MinMax>::fromJson(MinMax& v, const Json& j, LoadContext&, std::string& e) {
    if (j.is_number()) {
        v = MinMax(j.get<float>());
        return true;
    }
    float f[2];
    if (!fieldio::floats(j, f, 2, e, "a number or [min, max]")) return false;
    v = MinMax(f[0], f[1]);
    return true;
}

Json FieldTraits<MinMax>::toJson(const MinMax& v) {
    if (v.min == v.max) return v.min;
    return Json::array({v.min, v.max});
}

bool FieldTraits<ParticleBurst>::fromJson(ParticleBurst& v, const Json& j, LoadContext& ctx, std::string& e) {
    if (!j.is_object()) return fieldio::fail(e, "a burst {\"time\", \"count\", \"cycles\", \"interval\"}", j);
    ParticleBurst b;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        bool ok = k == "time"       ? FieldTraits<float>::fromJson(b.time, *it, ctx, e)
                  : k == "count"    ? FieldTraits<int>::fromJson(b.count, *it, ctx, e)
                  : k == "cycles"   ? FieldTraits<int>::fromJson(b.cycles, *it, ctx, e)
                  : k == "interval" ? FieldTraits<float>::fromJson(b.interval, *it, ctx, e)
                                    : (e = "unknown burst key \"" + k + "\"", false);
        if (!ok) return e = k + ": " + e, false;
    }
    if (b.count < 0 || b.cycles < 1 || b.interval < 0) return e = "a burst needs count >= 0, cycles >= 1, interval >= 0", false;
    v = b;
    return true;
}

Json FieldTraits<ParticleBurst>::toJson(const ParticleBurst& v) {
    Json j = Json::object();
    j["time"] = v.time;
    j["count"] = v.count;
    j["cycles"] = v.cycles;
    j["interval"] = v.interval;
    return j;
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& t) {
    t.field("duration", &ParticleSystem::duration)
        .field("loop", &ParticleSystem::loop)
        .field("startDelay", &ParticleSystem::startDelay)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("bursts", &ParticleSystem::bursts)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("shape", &ParticleSystem::shape)
        .field("shapeAngle", &ParticleSystem::shapeAngle)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart)
        .field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
        .field("stopAction", &ParticleSystem::stopAction)
        .field("randomSeed", &ParticleSystem::randomSeed)
        .field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    reflectRenderer(t);
    t.state("playing", &ParticleSystem::playing_)
        .state("time", &ParticleSystem::time_)
        .op("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::play))
        .op("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::stop))
        .op("Emit", &ParticleSystem::emit);
}

ComponentRange<ParticleSystem> ParticleSystem::instances() { return allComponents<ParticleSystem>(); }

template <typename F>
void ParticleSystem::forSelfAndChildren(bool withChildren, F&& f) {
    f(*this);
    if (!withChildren) return;
    for (ParticleSystem* p : gameObject().getComponentsInChildren<ParticleSystem>(true))
        if (p != this) f(*p);
}

int ParticleSystem::budget() const {
    return std::max(0, std::min(maxParticles, QualitySettings::current().particleBudget));
}

bool ParticleSystem::isEmitting() const { return playing_ && !paused_ && (loop || time_ < duration); }

void ParticleSystem::play(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        if (p.paused_) {
            p.paused_ = false;
            p.playing_ = true;
            return;
        }
        if (p.playing_) return;
        p.playing_ = true;
        p.time_ = -std::max(0.f, p.startDelay);
        p.emitCarry_ = 0;
        p.burstCycles_.assign(p.bursts.size(), 0);
        p.wasAlive_ = true;
    });
}

void ParticleSystem::stop(bool withChildren, ParticleStopBehavior behavior) {
    forSelfAndChildren(withChildren, [behavior](ParticleSystem& p) {
        p.playing_ = false;
        p.paused_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) p.particles_.clear();
        p.finishIfDone();
    });
}

void ParticleSystem::pause(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        if (p.playing_) {
            p.playing_ = false;
            p.paused_ = true;
        }
    });
}

void ParticleSystem::clear(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) emitOne();
    if (count > 0) wasAlive_ = true;
}

void ParticleSystem::emitOne() {
    if (static_cast<int>(particles_.size()) >= budget()) return;
    if (!seeded_) {
        rng_.setSeed(randomSeed != 0 ? static_cast<uint64_t>(randomSeed)
                                     : 0x9E3779B97F4A7C15ull ^ (gameObject().id()));
        seeded_ = true;
    }
    auto pick = [this](const MinMax& m) { return m.min == m.max ? m.min : rng_.range(m.min, m.max); };
    Vec3 pos(0), dir(0, 0, 1);
    const float r = std::max(0.f, shapeRadius);
    switch (shape) {
        case ParticleShape::Cone: {
            const float a = rng_.range(0.f, 6.2831853f), d = std::sqrt(rng_.value());
            pos = Vec3(std::cos(a) * d * r, std::sin(a) * d * r, 0);
            const float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.f, 89.f))) * d;
            dir = glm::normalize(Vec3(std::cos(a) * spread, std::sin(a) * spread, 1));
            break;
        }
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            Vec3 v;
            do v = Vec3(rng_.range(-1.f, 1.f), rng_.range(-1.f, 1.f), rng_.range(-1.f, 1.f));
            while (glm::dot(v, v) > 1 || glm::dot(v, v) < 1e-6f);
            if (shape == ParticleShape::Hemisphere) v.z = std::abs(v.z);
            dir = glm::normalize(v);
            pos = v * r;
            break;
        }
        case ParticleShape::Box:
            pos = Vec3(rng_.range(-r, r), rng_.range(-r, r), rng_.range(-r, r));
            break;
        case ParticleShape::Point: break;
    }
    Particle p;
    p.lifetime = std::max(1e-3f, pick(startLifetime));
    p.size = std::max(0.f, pick(startSize));
    p.color = startColor;
    const float speed = pick(startSpeed);
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().transformPoint(pos);
        p.velocity = transform().rotation() * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::emitBetween(float from, float to) {
    if (to > from) {
        emitCarry_ += std::max(0.f, rateOverTime) * (to - from);
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        emit(n);
    }
    for (size_t i = 0; i < bursts.size() && i < burstCycles_.size(); ++i) {
        const ParticleBurst& b = bursts[i];
        while (burstCycles_[i] < b.cycles) {
            const float at = b.time + static_cast<float>(burstCycles_[i]) * b.interval;
            if (at > to + 1e-6f || at > duration + 1e-6f) break;
            emit(b.count);
            ++burstCycles_[i];
        }
    }
}

void ParticleSystem::simulate(float dt) {
    if (paused_ || !(dt >= 0)) return;
    if (playing_) {
        const float prev = time_;
        time_ += dt;
        if (time_ > 0) {
            float from = std::max(prev, 0.f);
            if (!loop) {
                if (from < duration) emitBetween(from, std::min(time_, duration));
            } else {
                const float d = std::max(duration, 0.01f);
                while (time_ >= d) {
                    emitBetween(from, d);
                    time_ -= d;
                    from = 0;
                    std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
                }
                emitBetween(from, time_);
            }
        }
    }
    // Move and age the particles.
    Vec3 gravity(0, -9.81f * gravityModifier, 0);
    if (simulationSpace == ParticleSimulationSpace::Local && gravityModifier != 0)
        gravity = glm::inverse(transform().rotation()) * gravity;
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (w != i) particles_[w] = p;
        ++w;
    }
    particles_.resize(w);
    // A one-shot system ends once its time is up and its last particle is gone.
    if (playing_ && !loop && time_ >= duration && particles_.empty()) playing_ = false;
    finishIfDone();
}

void ParticleSystem::finishIfDone() {
    if (!wasAlive_ || playing_ || paused_ || !particles_.empty()) return;
    wasAlive_ = false;
    switch (stopAction) {
        case ParticleStopAction::None: break;
        case ParticleStopAction::Disable: gameObject().setActive(false); break;
        case ParticleStopAction::Destroy: gameObject().world().destroy(gameObject()); break;
        case ParticleStopAction::Callback: kz::sendMessage(gameObject(), "OnParticleSystemStopped"); break;
    }
}

void ParticleSystem::onEnable() {
    if (playOnAwake) play(false);
}

void ParticleSystem::onDisable() {
    playing_ = false;
    paused_ = false;
    particles_.clear();
    wasAlive_ = false;
}

void ParticleSystem::eachFrame() { simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

}  // namespace kz
