#pragma once
// Particle effects (explosions, muzzle flashes, engine trails). Simulated in the frame step
// with game time — also headless, so game code reading isPlaying() sees the same life cycle
// with and without a window — and drawn as camera-facing quads by the renderer.
//
// Life cycle: play() starts it (after startDelay); a looping system emits until stop(); a
// one-shot system emits for `duration` seconds and is done once its last particle has died.
// stop() ends emission (existing particles live on) or, with StopEmittingAndClear, removes
// them too. isPlaying() is true from play() until stop() or the natural end.
#include "platform/core/Random.h"
#include "platform/render/Renderer.h"

#include <vector>

namespace kz {

// A number or a random pick between two: scene data writes 5 or [2, 8].
struct MinMax {
    float min = 0, max = 0;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}
    MinMax(float a, float b) : min(a), max(b) {}
};

template <>
struct FieldTraits<MinMax> {
    static const char* kind() { return "number or [min, max]"; }
    static bool fromJson(MinMax& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(const MinMax& v);
    static void copy(MinMax& d, const MinMax& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(MinMax);

// count particles at `time` seconds into each loop, repeated `cycles` times `interval` apart.
struct ParticleBurst {
    float time = 0;
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;
};

template <>
struct FieldTraits<ParticleBurst> {
    static const char* kind() { return "burst"; }
    static bool fromJson(ParticleBurst& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(const ParticleBurst& v);
    static void copy(ParticleBurst& d, const ParticleBurst& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(ParticleBurst);

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Cone, Sphere, Hemisphere, Box, Point };
enum class ParticleStopAction { None, Disable, Destroy, Callback };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

inline std::span<const EnumName<ParticleSimulationSpace>> enumNames(ParticleSimulationSpace) {
    static constexpr EnumName<ParticleSimulationSpace> n[] = {{ParticleSimulationSpace::Local, "Local"},
                                                               {ParticleSimulationSpace::World, "World"}};
    return n;
}
inline std::span<const EnumName<ParticleShape>> enumNames(ParticleShape) {
    static constexpr EnumName<ParticleShape> n[] = {{ParticleShape::Cone, "Cone"},
                                                     {ParticleShape::Sphere, "Sphere"},
                                                     {ParticleShape::Hemisphere, "Hemisphere"},
                                                     {ParticleShape::Box, "Box"},
                                                     {ParticleShape::Point, "Point"}};
    return n;
}
inline std::span<const EnumName<ParticleStopAction>> enumNames(ParticleStopAction) {
    static constexpr EnumName<ParticleStopAction> n[] = {{ParticleStopAction::None, "None"},
                                                          {ParticleStopAction::Disable, "Disable"},
                                                          {ParticleStopAction::Destroy, "Destroy"},
                                                          {ParticleStopAction::Callback, "Callback"}};
    return n;
}

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::ParticleSimulationSpace);
KZ_NAMED_ENUM_FIELD(kz::ParticleShape);
KZ_NAMED_ENUM_FIELD(kz::ParticleStopAction);

namespace kz {

struct Particle {
    Vec3 position;  // in the simulation space
    Vec3 velocity;
    Color color;
    float size = 1;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public Renderer {
public:
    // Limits a data file cannot go past (a load error names the file and the field). The quality
    // budget caps live particles far lower; these keep the arithmetic of emission sane.
    static constexpr int kMaxParticles = 100000;
    static constexpr float kMaxRate = 100000;  // particles a second
    static constexpr int kMaxBurstCycles = 1000000;

    ParticleSystem();
    ~ParticleSystem() override;

    float duration = 5;
    bool loop = true;
    float startDelay = 0;
    bool playOnAwake = true;
    MinMax startLifetime{5};
    MinMax startSpeed{5};
    MinMax startSize{1};
    Color startColor{1, 1, 1, 1};
    float gravityModifier = 0;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;   // cone: spread in degrees
    float shapeRadius = 1;   // cone, sphere, hemisphere: radius; box: half side
    Vec2 sizeOverLifetime{1, 1};  // size factor at birth and at death
    Color colorOverLifetimeStart{1, 1, 1, 1};
    Color colorOverLifetimeEnd{1, 1, 1, 1};
    ParticleStopAction stopAction = ParticleStopAction::None;
    int randomSeed = 0;  // 0: from the object's creation number
    bool useUnscaledTime = false;  // runs on while the game stands still (fireworks over a result window)

    static void reflect(TypeBuilder<ParticleSystem>& t);
    static ComponentRange<ParticleSystem> instances();

    void play() { play(true); }
    void play(bool withChildren);
    void stop() { stop(true, ParticleStopBehavior::StopEmitting); }
    void stop(bool withChildren, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void pause(bool withChildren = true);
    void clear(bool withChildren = true);
    // Emits count particles now (the budget still applies).
    void emit(int count);

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const;
    // Playing or still showing particles.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current loop.
    float time() const { return time_ < 0 ? 0 : time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // The most particles this system may have now (maxParticles within the quality budget).
    int budget() const;
    // How many particles this system has alive at most as set up (its rate over the longest
    // lifetime and its bursts, within the budget): the room its list takes at once.
    int expectedPeak() const;

    // Advances the simulation by dt seconds (the frame step calls it with the frame time).
    void simulate(float dt);

    void onEnable() override;
    void onDisable() override;
    void eachFrame() override;

protected:
    const char* defaultShader() const override { return "particleAdditive"; }

private:
    void emitOne();
    void emitBetween(float from, float to);
    void finishIfDone();
    template <typename F>
    void forSelfAndChildren(bool withChildren, F&& f);

    std::vector<Particle> particles_;
    bool playing_ = false, paused_ = false, wasAlive_ = false;
    float time_ = 0;
    float emitCarry_ = 0;
    std::vector<int> burstCycles_;
    Random rng_;
    bool seeded_ = false;
};

}  // namespace kz
