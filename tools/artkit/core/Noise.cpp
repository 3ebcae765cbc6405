/*
 * Shuffles a table of 0..255 from the seed and uses it to hash lattice corners into gradient
 * directions. operator() blends the contributions of the eight corners around a point; fbm and
 * ridged call it once per octave and divide by the summed weights. The table is only read after
 * construction, so a seed and a point always give the same value.
 */
#include "Noise.h"

#include "Rng.h"

#include <cmath>

namespace artkit {

Noise3::Noise3(std::uint64_t seed) {
    std::array<std::uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(i);
    Rng rng(seed);
    // Fisher-Yates shuffle from the top down. The order of the draws fixes the table, so changing
    // it changes every texture made from a given seed.
    for (int i = 255; i > 0; --i) {
        const int j = static_cast<int>(rng.next() % static_cast<std::uint64_t>(i + 1));
        std::swap(p[i], p[j]);
    }
    // Stored twice so that lookups need no wrapping: a table value plus a cell coordinate is at
    // most 510, and the + 1 neighbour is 511.
    for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
}

double Noise3::grad(int hash, double x, double y, double z) const {
    // The twelve edge directions of a cube (and four repeats), as in classic gradient noise.
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

// Its first and second derivatives are zero at 0 and 1, so neighbouring cells join without
// creases.
static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
static double lerp(double a, double b, double t) { return a + (b - a) * t; }

double Noise3::operator()(double x, double y, double z) const {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    // The mask also handles negative cells (-1 becomes 255); the pattern repeats every 256 units.
    const int X = static_cast<int>(fx) & 255, Y = static_cast<int>(fy) & 255, Z = static_cast<int>(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = fade(x), v = fade(y), w = fade(z);
    const int A = perm_[X] + Y, AA = perm_[A] + Z, AB = perm_[A + 1] + Z;
    const int B = perm_[X + 1] + Y, BA = perm_[B] + Z, BB = perm_[B + 1] + Z;
    return lerp(lerp(lerp(grad(perm_[AA], x, y, z), grad(perm_[BA], x - 1, y, z), u),
                     lerp(grad(perm_[AB], x, y - 1, z), grad(perm_[BB], x - 1, y - 1, z), u), v),
                lerp(lerp(grad(perm_[AA + 1], x, y, z - 1), grad(perm_[BA + 1], x - 1, y, z - 1), u),
                     lerp(grad(perm_[AB + 1], x, y - 1, z - 1), grad(perm_[BB + 1], x - 1, y - 1, z - 1), u), v),
                w);
}

double Noise3::fbm(double x, double y, double z, int octaves, double lacunarity, double gain) const {
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // A fixed offset per octave keeps the lattice zeros of the layers apart.
        sum += amp * (*this)(x + 17.31 * i, y - 9.17 * i, z + 5.73 * i);
        norm += amp;
        amp *= gain;
        x *= lacunarity;
        y *= lacunarity;
        z *= lacunarity;
    }
    // `octaves` must be at least 1, or this is 0 / 0.
    return sum / norm;
}

double Noise3::ridged(double x, double y, double z, int octaves, double lacunarity, double gain) const {
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        const double n = 1.0 - std::fabs((*this)(x + 31.7 * i, y + 11.3 * i, z - 23.9 * i));
        // Squaring narrows the crests: noise 0 gives 1, but ±0.5 gives only 0.25.
        sum += amp * n * n;
        norm += amp;
        amp *= gain;
        x *= lacunarity;
        y *= lacunarity;
        z *= lacunarity;
    }
    return sum / norm;
}

}  // namespace artkit
