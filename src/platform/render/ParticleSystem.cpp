/*
 * Runs the life cycle and motion of particle effects and converts their value types to and from
 * JSON. Each frame eachFrame() passes a time step to simulate(), which releases the particles due
 * through emitBetween(), emit() and emitOne(), then ages and moves the list and drops the dead.
 * play() prepares the clock, the emission carry and the per-burst counters that this path relies
 * on. playing_ and paused_ decide whether time runs, while wasAlive_ marks a run whose stop action
 * is still owed, which finishIfDone() settles once.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/GameObject.h"
#include "platform/core/Messages.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/core/Engine.h"
#include "platform/render/QualitySettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace kz {

KZ_FIELD_TYPE_FROM_TRAITS(MinMax)

bool FieldTraits<MinMax>::fromJson(MinMax& v, const Json& j, LoadContext&, std::string& e) {
    if (j.is_number()) {
        v = MinMax(j.get<float>());
        return true;
    }
    float f[2];
    // The two ends are kept in the order written, so min may be the larger one; expectedPeak()
    // takes the greater of both for that reason.
    if (!fieldio::floats(j, f, 2, e, "a number or [min, max]")) return false;
    v = MinMax(f[0], f[1]);
    return true;
}

Json FieldTraits<MinMax>::toJson(const MinMax& v) {
    // Equal ends are written as one number, so a value read from 5 goes back out as 5 and not as
    // [5, 5].
    if (v.min == v.max) return v.min;
    return Json::array({v.min, v.max});
}

KZ_FIELD_TYPE_FROM_TRAITS(ParticleBurst)

bool FieldTraits<ParticleBurst>::fromJson(ParticleBurst& v, const Json& j, LoadContext& ctx, std::string& e) {
    if (!j.is_object()) return fieldio::fail(e, "a burst {\"time\", \"count\", \"cycles\", \"interval\"}", j);
    // Parsing fills a local burst, so v stays untouched when any key fails, and keys left out keep
    // the struct's defaults (a burst with only a time still releases 30 particles once).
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
    // The negated comparisons also reject NaN, which would slip through a plain "interval < 0".
    if (b.count < 0 || b.count > ParticleSystem::kMaxParticles || b.cycles < 1 || b.cycles > ParticleSystem::kMaxBurstCycles ||
        !(b.interval >= 0) || !(b.time >= 0))
        return e = fmt::format("a burst needs time >= 0, count 0..{}, cycles 1..{} and interval >= 0",
                               ParticleSystem::kMaxParticles, ParticleSystem::kMaxBurstCycles),
               false;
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
    // The strings are the keys of the data format, so renaming one changes which files load. The
    // ranges bound the rate and the particle count, while bursts are checked by their own
    // fromJson().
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
        .field("rateOverTime", &ParticleSystem::rateOverTime, FieldRange<float>{0, kMaxRate})
        .field("bursts", &ParticleSystem::bursts)
        .field("maxParticles", &ParticleSystem::maxParticles, FieldRange<int>{0, kMaxParticles})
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
    // play and stop are overloaded; the casts pick the forms without arguments, which act on child
    // systems too.
    t.state("playing", &ParticleSystem::playing_)
        .state("time", &ParticleSystem::time_)
        .op("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::play))
        .op("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::stop))
        .op("Emit", &ParticleSystem::emit);
}

ComponentRange<ParticleSystem> ParticleSystem::instances() { return allComponents<ParticleSystem>(); }

// Applies f to this system first and then to the systems below it. The search result can contain
// this system again, hence the comparison.
template <typename F>
void ParticleSystem::forSelfAndChildren(bool withChildren, F&& f) {
    f(*this);
    if (!withChildren) return;
    for (ParticleSystem* p : gameObject().getComponentsInChildren<ParticleSystem>(true))
        if (p != this) f(*p);
}

// Read afresh at each use, so a lower quality setting takes effect at once. Live particles above
// the new budget are not removed; emission just waits until enough have died.
int ParticleSystem::budget() const {
    return std::max(0, std::min(maxParticles, QualitySettings::current().particleBudget));
}

// With rate 10, lifetimes [2, 5] and one burst of 30 this gives 10 * 5 + 30 + 1 = 81, if the
// budget allows. Each burst counts once whatever its cycles, as the result only sizes the list and
// emitOne() can still grow it.
int ParticleSystem::expectedPeak() const {
    double peak = std::max(0.0, static_cast<double>(rateOverTime)) * std::max(startLifetime.min, startLifetime.max);
    for (const ParticleBurst& b : bursts) peak += std::max(0, b.count);
    // An infinite or NaN product (a rate of 0 times an infinite lifetime, say) must not reach the
    // conversion to int, which is undefined for such values.
    if (!std::isfinite(peak)) return budget();
    return static_cast<int>(std::min(std::ceil(peak) + 1, static_cast<double>(budget())));
}

// Also true during the start delay, when time_ is negative, although nothing is released yet.
bool ParticleSystem::isEmitting() const { return playing_ && !paused_ && (loop || time_ < duration); }

void ParticleSystem::play(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // Resuming keeps the clock, the carry and the burst counters, so the effect goes on where
        // it was paused.
        if (p.paused_) {
            p.paused_ = false;
            p.playing_ = true;
            return;
        }
        if (p.playing_) return;
        p.playing_ = true;
        // The delay is held as negative time: with a delay of 2 the clock starts at -2, and
        // simulate() releases nothing until it passes 0.
        p.time_ = -std::max(0.f, p.startDelay);
        p.emitCarry_ = 0;
        // One counter for each burst present now. emitBetween() stops at the shorter of the two
        // lists, so a burst added during play waits for the next start.
        p.burstCycles_.assign(p.bursts.size(), 0);
        p.particles_.reserve(static_cast<size_t>(p.expectedPeak()));  // taken when it starts, not mid-play
        // Set even before a particle exists, so that a run which never emits still gets its stop
        // action.
        p.wasAlive_ = true;
    });
}

void ParticleSystem::stop(bool withChildren, ParticleStopBehavior behavior) {
    forSelfAndChildren(withChildren, [behavior](ParticleSystem& p) {
        p.playing_ = false;
        p.paused_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) p.particles_.clear();
        // With no particles left the stop action runs right here; otherwise simulate() runs it
        // after the last one dies.
        p.finishIfDone();
    });
}

void ParticleSystem::pause(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // A stopped system whose last particles are still flying is not paused by this; they live
        // on.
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
    // Never more than the budget has room for, whatever was asked.
    const int room = budget() - static_cast<int>(particles_.size());
    // Room is negative when the budget has dropped below the live count; the loop then does
    // nothing, as it does for a negative request.
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) emitOne();
    if (count > 0) wasAlive_ = true;
}

void ParticleSystem::emitOne() {
    if (static_cast<int>(particles_.size()) >= budget()) return;
    // Seeding waits for the first particle, so a randomSeed set before then counts. It happens
    // once: a replay continues the random sequence instead of repeating it.
    if (!seeded_) {
        rng_.setSeed(randomSeed != 0 ? static_cast<uint64_t>(randomSeed)
                                     : 0x9E3779B97F4A7C15ull ^ (gameObject().id()));
        seeded_ = true;
    }
    // Equal ends take no random draw. Turning a fixed value into a range, or reordering the picks
    // below, therefore changes what a given seed produces.
    auto pick = [this](const MinMax& m) { return m.min == m.max ? m.min : rng_.range(m.min, m.max); };
    Vec3 pos(0), dir(0, 0, 1);
    const float r = std::max(0.f, shapeRadius);
    switch (shape) {
        case ParticleShape::Cone: {
            // The square root spreads points evenly over the disc: half the radius holds a quarter
            // of the area, and a draw of 0.25 gives d = 0.5.
            const float a = rng_.range(0.f, 6.2831853f), d = std::sqrt(rng_.value());
            pos = Vec3(std::cos(a) * d * r, std::sin(a) * d * r, 0);
            // The tilt grows from the axis to the rim: at 25 degrees, d = 1 leans the full 25 and
            // d = 0.5 about 13. The clamp keeps the tangent finite.
            const float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.f, 89.f))) * d;
            dir = glm::normalize(Vec3(std::cos(a) * spread, std::sin(a) * spread, 1));
            break;
        }
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            Vec3 v;
            // Draws from the cube until a point falls inside the unit ball, which favours no
            // direction as normalizing cube points would. Points almost at the centre are redrawn
            // because they have no usable direction.
            do v = Vec3(rng_.range(-1.f, 1.f), rng_.range(-1.f, 1.f), rng_.range(-1.f, 1.f));
            while (glm::dot(v, v) > 1 || glm::dot(v, v) < 1e-6f);
            if (shape == ParticleShape::Hemisphere) v.z = std::abs(v.z);
            dir = glm::normalize(v);
            pos = v * r;
            break;
        }
        // Only the position varies here; the direction stays +z, as it does for Point.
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
    // World particles are placed once and then ignore the object's movement, while local ones stay
    // in its space. The velocity takes only the rotation, so scale does not alter the speed.
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().transformPoint(pos);
        p.velocity = transform().rotation() * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    // The list grows once to what the system will hold, not step by step during play.
    if (particles_.size() == particles_.capacity())
        particles_.reserve(std::max(particles_.size() + 1, static_cast<size_t>(expectedPeak())));
    particles_.push_back(p);
}

void ParticleSystem::emitBetween(float from, float to) {
    const double room = std::max(0, budget() - static_cast<int>(particles_.size()));
    if (to > from) {
        // In double and bounded by the room left before any conversion: a huge rate or a long
        // frame costs no more than filling the budget (what does not fit is dropped, as emit does).
        double want = static_cast<double>(emitCarry_) + std::max(0.0, static_cast<double>(rateOverTime)) * (to - from);
        if (!std::isfinite(want)) want = room;
        const double n = std::floor(std::min(want, room));
        // The fraction carries over: at rate 10 and steps of 0.25 s the first step wants 2.5,
        // emits 2 and keeps 0.5, and the next emits 3. Whole particles that found no room are not
        // carried.
        emitCarry_ = static_cast<float>(want - std::floor(want));
        emit(static_cast<int>(n));
    }
    for (size_t i = 0; i < bursts.size() && i < burstCycles_.size(); ++i) {
        const ParticleBurst& b = bursts[i];
        const int done = burstCycles_[i];
        if (done >= b.cycles) continue;
        // Cycles beyond the duration are not released in this loop. The small margin keeps
        // rounding from losing a burst that falls exactly on the end.
        const double until = std::min(static_cast<double>(to), static_cast<double>(duration)) + 1e-6;
        if (b.time + static_cast<double>(done) * b.interval > until) continue;
        // Every cycle due by `until` at once, counted rather than walked: with interval 0 and a
        // huge number of cycles they are all due now.
        double due = b.interval > 0 ? std::floor((until - b.time) / b.interval) + 1 : static_cast<double>(b.cycles);
        // Three cycles 0.5 apart from time 0 give due = 2 at 0.6 s, so two are released and the
        // third waits for 1.0. The lower bound guards against the division rounding below the
        // check above; done < cycles keeps the bounds in order.
        due = std::clamp(due, static_cast<double>(done) + 1, static_cast<double>(b.cycles));
        const double cycles = due - done;
        // Limited while still a double, since cycles times count can exceed an int. emit() checks
        // the room again, as the rate or an earlier burst may have used some.
        emit(static_cast<int>(std::min(cycles * b.count, room)));
        burstCycles_[i] = static_cast<int>(due);
    }
}

void ParticleSystem::simulate(float dt) {
    // Written so that a NaN step is refused along with a negative one.
    if (paused_ || !(dt >= 0)) return;
    if (playing_) {
        const float prev = time_;
        time_ += dt;
        if (time_ > 0) {
            float from = std::max(prev, 0.f);
            if (!loop) {
                if (from < duration) emitBetween(from, std::min(time_, duration));
            } else {
                // The floor keeps the division and fmod below away from zero.
                const float d = std::max(duration, 0.01f);
                if (time_ >= d) {
                    // The rest of this loop, then at most one whole loop: the loops in between
                    // (a very long frame) would emit particles that this frame's step ages past
                    // their lifetime anyway, and walking them could take for ever.
                    emitBetween(from, d);
                    const double loops = std::floor(static_cast<double>(time_) / d);
                    // With d = 5, a clock of 5.2 wraps to 0.2, and one of 17 counts three loops
                    // and wraps to 2.
                    if (loops < 2) time_ -= d;
                    else time_ = static_cast<float>(std::fmod(static_cast<double>(time_), static_cast<double>(d)));
                    // Narrowing to float can round a remainder up to d itself, and a non-finite
                    // clock gives NaN; both restart the loop at 0.
                    if (!(time_ >= 0 && time_ < d)) time_ = 0;
                    // Without this reset the bursts would fire in the first loop only.
                    std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
                    if (loops >= 2) {
                        emitBetween(0, d);
                        std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
                    }
                    from = 0;
                }
                emitBetween(from, time_);
            }
        }
    }
    // Move and age the particles.
    Vec3 gravity(0, -9.81f * gravityModifier, 0);
    // Local particles move along the object's axes, so world gravity is turned into them;
    // otherwise a tilted emitter would make its particles fall sideways.
    if (simulationSpace == ParticleSimulationSpace::Local && gravityModifier != 0)
        gravity = glm::inverse(transform().rotation()) * gravity;
    // Survivors slide down over the dead in one pass, keeping their order. Particles released
    // above are in the list already and take the full step too.
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity changes before position, so one step of 0.1 s from rest at modifier 1 gives
        // -0.981 and a drop of 0.0981.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (w != i) particles_[w] = p;
        ++w;
    }
    particles_.resize(w);
    // A one-shot system ends once its time is up and its last particle is gone.
    if (playing_ && !loop && time_ >= duration && particles_.empty()) playing_ = false;
    // Kept last, because the stop action can disable or destroy the object.
    finishIfDone();
}

void ParticleSystem::finishIfDone() {
    if (!wasAlive_ || playing_ || paused_ || !particles_.empty()) return;
    // Cleared before the action, so that coming back here does not run it twice and a play() from
    // the callback can mark a new run.
    wasAlive_ = false;
    switch (stopAction) {
        case ParticleStopAction::None: break;
        case ParticleStopAction::Disable: gameObject().setActive(false); break;
        case ParticleStopAction::Destroy: gameObject().world().destroy(gameObject()); break;
        case ParticleStopAction::Callback: kz::sendMessage(gameObject(), "OnParticleSystemStopped"); break;
    }
}

void ParticleSystem::onEnable() {
    // Starts this system alone; child systems follow their own playOnAwake.
    if (playOnAwake) play(false);
}

void ParticleSystem::onDisable() {
    playing_ = false;
    paused_ = false;
    particles_.clear();
    // Disabling drops the owed stop action. The clock and counters can stay as they are, since
    // play() resets them when the system is not paused.
    wasAlive_ = false;
}

void ParticleSystem::eachFrame() { simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

KZ_REGISTER_COMPONENT(ParticleSystem);

}  // namespace kz
