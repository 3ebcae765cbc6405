// The sky: an equirectangular map of stars and nebulae round a faint galactic band.
#include "Textures.h"
#include "core/Noise.h"
#include "core/Rng.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace artkit {

// Paints the sky in two passes over one image. The first gives every pixel a direction and builds
// its colour from the background, noise-driven nebula, band glow and dark dust lanes; the second
// adds stars on top, so dust never dims them. Both passes share the same band falloff, and all
// randomness derives from the seed.
Image skyMap(const Json& d) {
    const int w = d.at("size").at(0), h = d.at("size").at(1);
    const std::uint64_t seed = d.at("seed");
    const Noise3 cloud(seed), tint(seed + 1), dust(seed + 2);
    const glm::vec3 background = colour(d.at("background"));
    const glm::vec3 nebA = colour(d.at("nebula").at(0)), nebB = colour(d.at("nebula").at(1));
    const glm::vec3 glow = colour(d.at("band_glow"));
    const glm::vec3 bandNormal = glm::normalize(colour(d.at("band_normal")));
    const float bandWidth = d.at("band_width"), strength = d.at("nebula_strength");
    // Gaussian falloff from the plane through the origin across bandNormal: 1 on the plane, about
    // 0.37 where the dot product equals bandWidth, which must not be zero.
    auto bandAt = [&](glm::vec3 p) {
        const float k = glm::dot(p, bandNormal) / bandWidth;
        return std::exp(-k * k);
    };
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec3 p = mapDirection(x, y, w, h);
            const float band = bandAt(p);
            const float q = static_cast<float>(cloud.fbm(p.x * 1.3, p.y * 1.3, p.z * 1.3, 3));
            // A coarse noise shifts the lookup point of the finer one, which bends the clouds into
            // swirls.
            const glm::vec3 bent = p * 2.2f + glm::vec3(q, -q, q) * 1.2f;
            const float c = static_cast<float>(cloud.fbm(bent.x, bent.y, bent.z, 7));
            // The band lowers the threshold as well as raising the strength: on it clouds start at
            // c = -0.25, far from it only at 0.2 and with a quarter of the density.
            const float density = smoothstep(0.0f, 0.55f, c + 0.45f * band - 0.2f) * (0.25f + 0.75f * band);
            const float lane = smoothstep(0.55f, 0.9f, static_cast<float>(dust.ridged(p.x * 5, p.y * 5, p.z * 5, 4))) * band;
            const float mixk = smoothstep(-0.3f, 0.3f, static_cast<float>(tint.fbm(p.x * 1.5, p.y * 1.5, p.z * 1.5, 4)));
            glm::vec3 col = background + (nebA + (nebB - nebA) * mixk) * density * strength;
            col += glow * band * (0.6f + 0.4f * c);
            col *= 1 - 0.6f * lane;
            img.at(x, y) = glm::vec4(col, 1);
        }
    // Stars: many faint, a few bright; more of them along the band.
    Rng rng(seed * 977 + 3);
    const int count = d.at("stars");
    // Only accepted stars advance i, so rejected directions don't reduce the total.
    for (int i = 0; i < count;) {
        // Normalised Gaussian triples spread evenly over the sphere; random pixels would crowd the
        // poles.
        const glm::vec3 dir = glm::normalize(glm::vec3(rng.gauss(), rng.gauss(), rng.gauss()));
        if (rng.uniform() > 0.45 + 0.55 * bandAt(dir)) continue;
        ++i;
        // The seventh power keeps most stars faint: a draw of 0.5 gives about 0.067.
        const float b = 0.06f + 0.94f * static_cast<float>(std::pow(rng.uniform(), 7.0));
        const float t = static_cast<float>(rng.uniform());
        const glm::vec3 starCol = t < 0.2f ? glm::vec3(1.0f, 0.78f, 0.6f) : t < 0.75f ? glm::vec3(1.0f, 0.97f, 0.92f)
                                                                                     : glm::vec3(0.72f, 0.82f, 1.0f);
        const float lon = std::atan2(dir.x, -dir.z), lat = std::asin(std::clamp(dir.y, -1.f, 1.f));
        const float cx = (lon < 0 ? lon + 6.2831853f : lon) / 6.2831853f * w;
        const float cy = (0.5f - lat / 3.14159265f) * h;
        const float s = 0.45f + 0.8f * b;
        // Widens the star by 1 / cos(lat) to offset the map's stretching, twice at 60 degrees;
        // both limits bound the loop near the poles.
        const float sx = std::min(s / std::max(std::cos(lat), 0.02f), 60.f);
        const bool halo = b > 0.75f;
        const float reach = halo ? 4.f : 3.f;
        for (int yy = static_cast<int>(std::floor(cy - reach * s)); yy <= static_cast<int>(std::ceil(cy + reach * s)); ++yy)
            for (int xx = static_cast<int>(std::floor(cx - reach * sx)); xx <= static_cast<int>(std::ceil(cx + reach * sx)); ++xx) {
                const float dx = (xx + 0.5f - cx) / sx, dy = (yy + 0.5f - cy) / s;
                const float r2 = dx * dx + dy * dy;
                float v = b * std::exp(-r2 * 0.5f);
                if (halo) v += 0.08f * b * std::exp(-r2 * 0.06f);
                // Zero alpha adds light only; xx may lie outside the image here.
                img.addWrapped(xx, yy, glm::vec4(starCol * v, 0));
            }
    }
    return img;
}

}  // namespace artkit
