#pragma once
// The one seedable random source of the game. Every random pick goes through it so a run with
// the same seed is frame-exact. The distributions are written here (not std::) so they give
// the same numbers with every standard library.
#include <cstdint>

namespace kz {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t next();
    // Uniform in [min, max) for integers (min when max <= min).
    int range(int min, int max);
    // Uniform in [min, max] for floats.
    float range(float min, float max);
    // Uniform in [0, 1].
    float value();

    // The running engine's source.
    static Random& shared();

private:
    uint64_t s_[4] = {};
};

}  // namespace kz
