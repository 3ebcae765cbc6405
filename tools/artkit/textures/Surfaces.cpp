// Surface maps that repeat without a seam in both directions, for materials laid over large
// areas (ground, concrete, roads, walls): each edge meets the opposite one. The noise here is
// periodic on the picture's own grid, which is what makes the tiling exact.
#include "Textures.h"
#include "core/Rng.h"

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace artkit {

namespace {

// Value noise on a lattice of `period` cells that wraps round, smoothly interpolated; -1..1.
class TileNoise {
public:
    explicit TileNoise(std::uint64_t seed) : seed_(seed) {}

    float at(float u, float v, int period) const {
        const float x = u * period, y = v * period;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = x - x0, fy = y - y0;
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        auto h = [&](int i, int j) { return hash(((i % period) + period) % period, ((j % period) + period) % period, period); };
        const float a = h(x0, y0), b = h(x0 + 1, y0), c = h(x0, y0 + 1), d = h(x0 + 1, y0 + 1);
        return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
    }
    // Octaves of doubling period from `period`, halving in weight; roughly -1..1.
    float fbm(float u, float v, int period, int octaves) const {
        float sum = 0, weight = 1, total = 0;
        for (int o = 0; o < octaves; ++o, period *= 2, weight *= 0.5f) {
            sum += weight * at(u, v, period);
            total += weight;
        }
        return sum / total;
    }

private:
    float hash(int i, int j, int period) const {
        std::uint64_t z = seed_ ^ (static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^
                          (static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full) ^ (static_cast<std::uint64_t>(period) << 40);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<float>(static_cast<double>(z >> 11) / static_cast<double>(1ull << 53)) * 2 - 1;
    }
    std::uint64_t seed_;
};

glm::vec3 mix3(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

// Distance to the nearest line of a grid of `n` cells across 0..1 (in cell units, 0..0.5).
float gridDistance(float u, int n) {
    const float f = u * n - std::floor(u * n);
    return std::min(f, 1 - f);
}

}  // namespace

Image surfaceMap(const Json& d) {
    const std::string look = d.at("look");
    const int w = d.at("size").at(0), h = d.at("size").at(1);
    const TileNoise n(d.value("seed", 1ull));
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            glm::vec3 c(0.5f);
            if (look == "grass") {
                // Tufts of two greens, drier patches and bare earth here and there.
                const float blades = n.fbm(u, v, 64, 3);
                const float patches = n.fbm(u, v, 4, 4);
                const float earth = n.fbm(u + 0.37f, v + 0.11f, 4, 3);
                c = mix3(colour(d.at("dark")), colour(d.at("light")), 0.5f + 0.8f * blades);
                c = mix3(c, colour(d.at("dry")), smoothstep(0.15f, 0.6f, patches));
                c = mix3(c, colour(d.at("earth")), smoothstep(0.5f, 0.8f, earth) * 0.6f);
            } else if (look == "concrete") {
                // Cast slabs with dark joints, each slab a little different, with stains.
                const int slabs = d.value("slabs", 4);
                const float joint = std::min(gridDistance(u, slabs), gridDistance(v, slabs));
                const int si = static_cast<int>(u * slabs), sj = static_cast<int>(v * slabs);
                const float tone = n.at((si + 0.5f) / slabs, (sj + 0.5f) / slabs, slabs) * 0.05f;
                const float grain = n.fbm(u, v, 128, 2) * 0.04f;
                const float stain = smoothstep(0.2f, 0.7f, n.fbm(u, v, 4, 4)) * 0.12f;
                c = colour(d.at("base")) * (1 + tone + grain - stain);
                c *= 1 - 0.28f * smoothstep(0.006f * slabs, 0.0f, joint);
            } else if (look == "asphalt") {
                // Dark road surface; along v: a dashed centre line at u = 0 (the road's middle when
                // it is laid centred) and solid edge lines near u = 0.5 (its two sides).
                const float grain = n.fbm(u, v, 96, 3);
                c = colour(d.at("base")) * (1 + 0.18f * grain);
                const glm::vec3 paint = colour(d.at("paint"));
                const float du = std::min(u, 1 - u);  // distance to the centre line
                const float dash = std::fmod(v * d.value("dashes", 4), 1.f) < 0.55f ? 1.f : 0.f;
                c = mix3(c, paint, smoothstep(0.012f, 0.006f, du) * dash * 0.9f);
                const float edge = std::fabs(std::fabs(u - 0.5f) - 0.05f);
                c = mix3(c, paint, smoothstep(0.012f, 0.006f, edge) * 0.85f);
            } else if (look == "facade") {
                // Rows of windows in a wall: `cols` × `rows` windows a tile, glass with a sky
                // reflection, lit windows here and there.
                const int cols = d.value("cols", 4), rows = d.value("rows", 4);
                const float fu = u * cols - std::floor(u * cols), fv = v * rows - std::floor(v * rows);
                const int ci = static_cast<int>(u * cols), ri = static_cast<int>(v * rows);
                const float grain = n.fbm(u, v, 64, 2) * 0.05f;
                c = colour(d.at("wall")) * (1 + grain);
                const bool window = fu > 0.18f && fu < 0.82f && fv > 0.3f && fv < 0.78f;
                if (window) {
                    const float lit = n.at((ci + 0.5f) / cols, (ri + 0.5f) / rows, std::max(cols, rows));
                    c = lit > 0.55f ? colour(d.at("lit")) : mix3(colour(d.at("glass")), colour(d.at("sky")), 1 - fv);
                } else if (fu > 0.14f && fu < 0.86f && fv > 0.26f && fv < 0.82f) {
                    c = colour(d.at("frame"));
                }
            } else if (look == "panels") {
                // Corrugated metal sheets: ribs across u, sheet seams along v, weathering.
                const int ribs = d.value("ribs", 16);
                const float rib = 0.5f + 0.5f * std::cos(u * ribs * 6.2831853f);
                const float seam = smoothstep(0.01f, 0.0f, gridDistance(v, d.value("sheets", 2)) / 2);
                const float weather = n.fbm(u, v, 8, 4);
                c = colour(d.at("base")) * (0.82f + 0.22f * rib) * (1 - 0.25f * seam);
                c = mix3(c, colour(d.at("weather")), smoothstep(0.1f, 0.8f, weather) * 0.5f);
            } else if (look == "detail") {
                // A detail layer for a planet seen close up: grey around 0.5 (it multiplies the
                // map by twice its value), fine relief in several octaves, ridges and small pits.
                const float relief = n.fbm(u, v, d.value("period", 16), 5);
                const float ridges = 1 - std::fabs(n.fbm(u + 0.21f, v + 0.43f, d.value("period", 16) / 2, 4));
                const float pits = smoothstep(0.55f, 0.8f, n.fbm(u + 0.61f, v + 0.07f, d.value("period", 16) * 2, 2));
                const float g = 0.5f + d.value("strength", 0.18f) * (relief + 0.6f * (ridges - 0.5f) - 0.5f * pits);
                c = glm::vec3(g);
            } else {
                throw std::runtime_error("unknown surface look \"" + look + "\"");
            }
            img.at(x, y) = glm::vec4(glm::clamp(c, glm::vec3(0), glm::vec3(1)), 1);
        }
    return img;
}

}  // namespace artkit
