#pragma once
// Seeded 3D gradient noise and its sums. Planet and sky textures sample it on the unit sphere,
// so the maps wrap around in longitude and do not pinch at the poles.
#include <array>
#include <cstdint>

namespace artkit {

class Noise3 {
public:
    explicit Noise3(std::uint64_t seed);
    // Gradient noise, roughly in -1..1, zero at integer lattice points.
    double operator()(double x, double y, double z) const;
    // Fractal sum of `octaves` layers, each `lacunarity` times finer and `gain` times weaker;
    // normalised so the result stays roughly in -1..1.
    double fbm(double x, double y, double z, int octaves, double lacunarity = 2.0, double gain = 0.5) const;
    // Ridged sum: sharp crests where the noise crosses zero (mountain chains, nebula filaments), 0..1.
    double ridged(double x, double y, double z, int octaves, double lacunarity = 2.0, double gain = 0.5) const;

private:
    std::array<std::uint8_t, 512> perm_{};
    double grad(int hash, double x, double y, double z) const;
};

}  // namespace artkit
