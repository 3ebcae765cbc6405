// Planet surfaces: the Earth (oceans, continents, deserts, mountains, ice caps), its cloud
// layer, rocky bodies with craters (the Moon, Mars, the moons of Uranus) and a banded gas giant.
#include "Textures.h"
#include "core/Noise.h"
#include "core/Rng.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace artkit {

namespace {

constexpr float kPi = 3.14159265f;

// Clamps t, so callers can pass raw ramps and albedos outside 0..1 without overshooting either
// colour.
glm::vec3 mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

std::pair<int, int> mapSize(const Json& d) { return {d.at("size").at(0).get<int>(), d.at("size").at(1).get<int>()}; }

// Scaling the point sets the feature size: a larger `scale` gives finer detail from the same noise
// field.
double fbmAt(const Noise3& n, glm::vec3 p, double scale, int octaves) {
    return n.fbm(p.x * scale, p.y * scale, p.z * scale, octaves);
}

// Fake relief: light from the north-west falling on a height field stored per pixel.
std::vector<float> shadeRelief(const std::vector<float>& height, int w, int h, float strength) {
    std::vector<float> shade(height.size());
    const float dLon = 2 * kPi / w, dLat = kPi / h;
    for (int y = 0; y < h; ++y) {
        const float lat = kPi * (0.5f - (y + 0.5f) / h);
        // Columns crowd together towards the poles. The floor of 0.05 stops the eastward slope
        // from blowing up when it is divided by c.
        const float c = std::max(std::cos(lat), 0.05f);
        for (int x = 0; x < w; ++x) {
            // Longitude wraps, so the shading has no seam at the map's side edges. Rows stop at
            // the poles instead, where yd - yu is 1 rather than 2; the northward slope divides by
            // that real distance.
            const int xl = (x + w - 1) % w, xr = (x + 1) % w;
            const int yu = std::max(y - 1, 0), yd = std::min(y + 1, h - 1);
            const float gx = (height[y * w + xr] - height[y * w + xl]) / (2 * dLon * c);  // eastwards
            const float gy = (height[yu * w + x] - height[yd * w + x]) / ((yd - yu) * dLat);  // northwards
            // Ground rising to the east faces the light and brightens, ground rising to the north
            // darkens, and level ground stays at 1. The clamp keeps steep slopes from going black
            // or burning out.
            shade[y * w + x] = std::clamp(1.f + strength * (gx * 0.7f - gy * 0.7f), 0.35f, 1.45f);
        }
    }
    return shade;
}

// `centre` is a unit direction and `radius` an angle in radians. `depth` is in the units of the
// height field, `fresh` is 0 for a crater without a bright splash, and `cosReach` is the cosine of
// the angle beyond which the crater has no effect.
struct Crater {
    glm::vec3 centre;
    float radius, depth, fresh, cosReach;
};

// The power law keeps most radii near rMin: for 0.01 to 0.2, a draw of 0.5 gives 0.01 * 20^0.088,
// about 0.013. Both limits must be above zero.
std::vector<Crater> scatterCraters(Rng& rng, int count, float rMin, float rMax) {
    std::vector<Crater> out;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 c = glm::normalize(glm::vec3(rng.gauss(), rng.gauss(), rng.gauss()));
        // Many small, few large: radius from a power law.
        const float r = rMin * std::pow(rMax / rMin, static_cast<float>(std::pow(rng.uniform(), 3.5)));
        const float fresh = rng.uniform() < 0.25 ? static_cast<float>(rng.range(0.4, 1.0)) : 0.f;
        // The reach of 2.5 radii matches the widest effect in rockyMap, the bright splash. It is
        // capped at half a turn because the cosine would rise again beyond it.
        out.push_back({c, r, r * static_cast<float>(rng.range(0.08, 0.15)), fresh, std::cos(std::min(r * 2.5f, kPi))});
    }
    return out;
}

}  // namespace

// Works in two passes: the first fills colours and heights, the second shades the land, since the
// slope at a pixel needs the heights of its neighbours.
Image earthMap(const Json& d) {
    const auto [w, h] = mapSize(d);
    const std::uint64_t seed = d.at("seed");
    const Noise3 land(seed), moist(seed + 1), detail(seed + 2);
    const float sea = d.at("sea_level"), iceLat = d.at("ice_latitude");
    const glm::vec3 deep = colour(d.at("deep")), shallow = colour(d.at("shallow")), low = colour(d.at("lowland")),
                    forest = colour(d.at("forest")), desert = colour(d.at("desert")), rock = colour(d.at("mountain")),
                    snow = colour(d.at("snow")), ice = colour(d.at("ice"));
    Image img(w, h);
    std::vector<float> height(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec3 p = mapDirection(x, y, w, h);
            // Continents: a broad shape plus finer coastlines.
            const float e = static_cast<float>(0.65 * fbmAt(land, p, 1.1, 3) + 0.35 * fbmAt(land, p + 3.7f, 3.2, 6)) - sea;
            // The sea floor is flattened to 0, so a height above 0 also marks land for the shading
            // pass below.
            height[y * w + x] = std::max(e, 0.f);
            const float lat = std::fabs(std::asin(p.y)) * 180 / kPi;
            const float m = static_cast<float>(fbmAt(moist, p, 2.2, 5));
            glm::vec3 c;
            if (e < 0) {
                // Water reaches full `deep` at 0.12 below sea level; at e = -0.06 it is halfway to
                // `shallow`.
                c = mix(deep, shallow, 1 + e / 0.12f);
            } else {
                // Dry belts near 25 degrees of latitude, wet tropics and temperate zones.
                const float dryness = smoothstep(0.05f, 0.35f, m + 0.35f * (1 - std::fabs(lat - 24) / 14)) ;
                // High m means dry, hence -m for the forest. At latitude 24 the belt adds 0.35, so
                // m = 0 is already full desert; at 38 it adds nothing, and further away it makes
                // the land wetter.
                c = mix(mix(low, forest, smoothstep(-0.2f, 0.3f, -m)), desert, dryness);
                c = mix(c, rock, smoothstep(0.12f, 0.3f, e));
                // Rock and snow are laid over the vegetation in that order. Latitude lowers the
                // snow line: at 60 degrees the term adds 0.15, so snow starts at e = 0.19 instead
                // of 0.34.
                c = mix(c, snow, smoothstep(0.34f, 0.42f, e + 0.0025f * lat));
            }
            const float g = static_cast<float>(fbmAt(detail, p, 24, 3));
            c *= 1 + 0.08f * g;
            // Noise moves the cap's edge by degrees of latitude so that it looks ragged. The ice
            // comes last and covers land and sea alike.
            const float capEdge = iceLat + 6 * static_cast<float>(fbmAt(detail, p, 5, 3));
            c = mix(c, ice * (1 + 0.05f * g), smoothstep(capEdge - 1.5f, capEdge + 1.5f, lat));
            img.at(x, y) = glm::vec4(c, 1);
        }
    const auto shade = shadeRelief(height, w, h, d.value("relief", 0.6f));
    for (size_t i = 0; i < img.px.size(); ++i) {
        glm::vec4& px = img.px[i];
        // Sea pixels are skipped because those beside a coast would otherwise pick up a slope from
        // the land next to them.
        if (height[i] > 0) px = glm::vec4(glm::vec3(px) * shade[i], 1);
    }
    return img;
}

Image cloudMap(const Json& d) {
    const auto [w, h] = mapSize(d);
    const std::uint64_t seed = d.at("seed");
    const Noise3 n(seed), warp(seed + 1);
    const float cover = d.at("cover"), maxAlpha = d.at("max_alpha");
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            glm::vec3 p = mapDirection(x, y, w, h);
            // Swirls: bend the lookup by a second noise, more strongly in the storm belts.
            const float lat = std::asin(p.y);
            const float q = static_cast<float>(fbmAt(warp, p, 1.5, 3));
            // The same noise value pushes x and z in opposite directions, which shears the cloud
            // pattern into curls instead of just shifting it.
            const glm::vec3 bent = p + glm::vec3(q, 0.3f * q, -q) * 0.6f;
            float v = static_cast<float>(fbmAt(n, bent, 2.6, 6));
            // Cloud belts: more over the tropics and near 60 degrees, fewer over the dry belts.
            v += 0.12f * std::cos(lat * 6.f) - cover;
            // The belt term cos(6 * latitude) peaks at 0 and 60 degrees and is lowest at 30 and
            // 90. After `cover` is taken off, v at or below 0 is clear sky and 0.32 reaches
            // max_alpha.
            const float a = smoothstep(0.0f, 0.32f, v) * maxAlpha;
            const float bright = 0.86f + 0.14f * smoothstep(0.1f, 0.5f, v);
            img.at(x, y) = {bright, bright, std::min(1.f, bright + 0.02f), a};
        }
    return img;
}

Image rockyMap(const Json& d) {
    const auto [w, h] = mapSize(d);
    const std::uint64_t seed = d.at("seed");
    const Noise3 n(seed), m(seed + 1), grain(seed + 2);
    Rng rng(seed * 31 + 7);
    const glm::vec3 bright = colour(d.at("bright")), dark = colour(d.at("dark"));
    const float maria = d.value("maria", 0.3f), ridges = d.value("ridges", 0.f), capLat = d.value("caps", 0.f);
    const glm::vec3 capColour = d.contains("cap_colour") ? colour(d.at("cap_colour")) : glm::vec3(1);
    // Scattered once before the pixel loop, so that every pixel sees the same craters. The default
    // count of 0 gives a body without any.
    const auto craters = scatterCraters(rng, d.value("craters", 0), d.value("crater_min", 0.01f), d.value("crater_max", 0.2f));
    Image img(w, h);
    std::vector<float> height(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec3 p = mapDirection(x, y, w, h);
            float hgt = 0.02f * static_cast<float>(fbmAt(n, p, 4, 6));
            // Dark plains where the broad noise is high; they are also a little lower.
            const float plain = smoothstep(0.04f, 0.32f, static_cast<float>(fbmAt(m, p, 1.3, 4)) + maria - 0.3f);
            // 1 stands for `bright` and 0 for `dark`. Ridges and fresh craters can push it out of
            // that range; mix clamps it.
            float albedo = 1 - plain;
            hgt -= 0.01f * plain;
            if (ridges > 0) {
                const float r = static_cast<float>(n.ridged(p.x * 3, p.y * 3, p.z * 3, 4));
                hgt += ridges * 0.03f * r;
                albedo += ridges * 0.25f * (r - 0.5f);
            }
            for (const Crater& c : craters) {
                const float dc = glm::dot(p, c.centre);
                // The cosine falls as the angle grows, so this drops far craters before the
                // costlier acos.
                if (dc < c.cosReach) continue;
                const float s = std::acos(std::min(dc, 1.f)) / c.radius;
                // In units of the depth, the floor is at -0.65 and the rim at 0.35; outside, the
                // height falls to 0 at 1.5 radii, passing 0.0875 at 1.25. Overlapping craters
                // simply add up.
                if (s < 1) hgt += c.depth * (s * s - 0.65f);  // bowl, meeting the rim at 0.35 x depth
                else if (s < 1.5f) hgt += c.depth * 0.35f * (1 - (s - 1) / 0.5f) * (1 - (s - 1) / 0.5f);
                if (c.fresh > 0 && s < 2.5f) albedo += c.fresh * 0.35f * (1 - s / 2.5f);
            }
            height[y * w + x] = hgt;
            glm::vec3 col = mix(dark, bright, albedo) * (1 + 0.06f * static_cast<float>(fbmAt(grain, p, 40, 2)));
            // A `caps` latitude of 0 means no polar caps.
            if (capLat > 0) {
                const float lat = std::fabs(std::asin(p.y)) * 180 / kPi;
                const float edge = capLat + 4 * static_cast<float>(fbmAt(grain, p, 6, 3));
                col = mix(col, capColour, smoothstep(edge - 1, edge + 1, lat));
            }
            img.at(x, y) = glm::vec4(col, 1);
        }
    const auto shade = shadeRelief(height, w, h, d.value("relief", 2.f));
    for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = glm::vec4(glm::vec3(img.px[i]) * shade[i], 1);
    return img;
}

Image gasGiantMap(const Json& d) {
    const auto [w, h] = mapSize(d);
    const std::uint64_t seed = d.at("seed");
    const Noise3 n(seed), streak(seed + 1);
    std::vector<glm::vec3> bands;
    // At least two colours are needed, since each pixel blends a neighbouring pair. The first
    // belongs to p.y = -1 and the last to p.y = 1.
    for (const auto& b : d.at("bands")) bands.push_back(colour(b));
    const float turbulence = d.value("turbulence", 0.05f);
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec3 p = mapDirection(x, y, w, h);
            // Latitude, bent a little by turbulence, picks the band colour.
            const float t = 0.5f + std::asin(p.y) / kPi + turbulence * static_cast<float>(fbmAt(n, p, 3, 5));
            const float f = std::clamp(t, 0.f, 1.f) * (bands.size() - 1);
            // With five bands, t = 0.6 gives f = 2.4: band 2 blended towards band 3. Stopping at
            // the last pair keeps i + 1 inside the list when t reaches 1; k is then 1 and gives
            // the last colour.
            const size_t i = std::min(static_cast<size_t>(f), bands.size() - 2);
            const float k = smoothstep(0, 1, f - i);
            glm::vec3 c = mix(bands[i], bands[i + 1], k);
            // Fine streaks stretched along the lines of latitude.
            c *= 1 + 0.04f * static_cast<float>(streak.fbm(p.x * 3, p.y * 40, p.z * 3, 3));
            img.at(x, y) = glm::vec4(c, 1);
        }
    return img;
}

}  // namespace artkit
