// Posters: the loading screens' pictures and the ads' art, painted as scenes of the game — a
// starfield with nebulae, planets wrapped in their own maps, the game's models lit from a sun,
// laser beams, glows and shield bubbles — from a list of layers drawn in order.
//
//   {"kind": "poster", "size": [960, 540], "seed": 1, "layers": [
//     {"type": "space", "top": [r,g,b], "bottom": [r,g,b], "nebula": [[r,g,b], [r,g,b]], "stars": 1500},
//     {"type": "planet", "map": "earth", "clouds": "earth_clouds", "centre": [0.7, 0.8], "radius": 0.5,
//      "spin": 40, "tilt": 15, "light": [-0.6, 0.4, 0.7], "atmosphere": [0.3, 0.6, 1], "haze": 0.6},
//     {"type": "model", "mesh": "ship1", "centre": [0.3, 0.5], "size": 0.35, "yaw": 30, "pitch": 10, "roll": 0,
//      "colour": [0.7, 0.75, 0.8], "light": [...], "rim": [0.4, 0.6, 1], "glows": [[x, y, z]], "glow": [1, 0.6, 0.2]},
//     {"type": "beam", "from": [x, y], "to": [x, y], "width": 0.006, "colour": [1, 0.3, 0.2]},
//     {"type": "glow", "centre": [x, y], "radius": 0.1, "colour": [r, g, b]},
//     {"type": "shield", "centre": [x, y], "radius": 0.3, "colour": [r, g, b]},
//     {"type": "vignette", "strength": 0.6}]}
//
// Positions are fractions of the picture (x from the left, y from the top), sizes fractions of
// its height. Screen directions: x right, y up, z towards the viewer. Models are the committed
// OBJ files of content/meshes (read from the repository beside the kit); planet maps are made
// by their own entries of textures.json.
#include "Textures.h"
#include "core/Noise.h"
#include "core/ObjIO.h"
#include "core/Rng.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace artkit {

namespace {

constexpr float kPi = 3.14159265f;

glm::vec3 vec3Of(const Json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }
glm::vec2 vec2Of(const Json& j) { return {j.at(0).get<float>(), j.at(1).get<float>()}; }

// Covers the pixel with c by the share a and leaves it opaque.
void blend(glm::vec4& px, glm::vec3 c, float a) {
    a = std::clamp(a, 0.f, 1.f);
    px = glm::vec4(glm::vec3(px) * (1 - a) + c * a, 1);
}
// Adds light without a ceiling, so channels can pass 1 where beams and glows overlap; alpha stays
// as it was.
void add(glm::vec4& px, glm::vec3 c) { px += glm::vec4(c, 0); }

// Bilinear sample of an equirectangular map, wrapping in longitude (u) and clamped at the poles.
glm::vec4 sampleMap(const Image& m, float u, float v) {
    u -= std::floor(u);
    // Pixel centres lie at half steps. On a map 100 wide, u = 0 gives x = -0.5, an even blend of
    // columns 99 and 0, which hides the seam.
    const float x = u * m.width - 0.5f, y = std::clamp(v, 0.f, 1.f) * m.height - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int xx, int yy) {
        // The remainder of a negative number is negative in C++, so the width is added and the
        // remainder taken again: -1 becomes 99, not -1.
        xx = ((xx % m.width) + m.width) % m.width;
        yy = std::clamp(yy, 0, m.height - 1);
        return m.at(xx, yy);
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// glm takes columns, so each inner brace is a column. Applied to a vector, the product rolls
// first, then yaws, then pitches. It is a pure rotation, so its transpose undoes it, which
// planet() relies on.
glm::mat3 rotation(float yawDeg, float pitchDeg, float rollDeg) {
    const float y = glm::radians(yawDeg), p = glm::radians(pitchDeg), r = glm::radians(rollDeg);
    const glm::mat3 ry{{std::cos(y), 0, -std::sin(y)}, {0, 1, 0}, {std::sin(y), 0, std::cos(y)}};
    const glm::mat3 rx{{1, 0, 0}, {0, std::cos(p), std::sin(p)}, {0, -std::sin(p), std::cos(p)}};
    const glm::mat3 rz{{std::cos(r), std::sin(r), 0}, {-std::sin(r), std::cos(r), 0}, {0, 0, 1}};
    return rx * ry * rz;
}

// Assigns every pixel instead of blending, so this layer belongs first: whatever was drawn before
// it is lost.
void space(Image& img, const Json& l, std::uint64_t seed) {
    const glm::vec3 top = vec3Of(l.at("top")), bottom = vec3Of(l.at("bottom"));
    const glm::vec3 nebA = vec3Of(l.at("nebula").at(0)), nebB = vec3Of(l.at("nebula").at(1));
    const float strength = l.value("strength", 1.0f), scale = l.value("scale", 2.2f);
    const Noise3 cloud(seed), tint(seed + 1);
    const float h = static_cast<float>(img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Both coordinates are divided by the height, so the clouds are not stretched in a
            // wide picture.
            const float u = x / h, v = y / h;
            const float q = static_cast<float>(cloud.fbm(u * scale * 0.6, v * scale * 0.6, 0.5, 3));
            // The coarse noise q shifts the lookup in opposite directions on the two axes, which
            // bends the nebula into wisps.
            const float c = static_cast<float>(cloud.fbm(u * scale + q, v * scale - q, 1.7, 6));
            const float density = smoothstep(-0.05f, 0.6f, c) * strength;
            const float k = smoothstep(-0.35f, 0.35f, static_cast<float>(tint.fbm(u * 1.3, v * 1.3, 3.1, 3)));
            const glm::vec3 base = top + (bottom - top) * (y / h);
            img.at(x, y) = glm::vec4(base + (nebA + (nebB - nebA) * k) * density, 1);
        }
    // Each star takes four draws in a fixed order: x, y, brightness and tint. An extra draw in the
    // loop would move all the stars after the first.
    Rng rng(seed * 7919 + 11);
    const int count = l.value("stars", 1200);
    for (int i = 0; i < count; ++i) {
        const float cx = static_cast<float>(rng.uniform() * img.width), cy = static_cast<float>(rng.uniform() * img.height);
        // The sixth power makes most stars faint: a draw of 0.5 gives about 0.09. Passing 0.7,
        // where the halo starts, takes a draw above about 0.94, so some 6% of the stars get one.
        const float b = 0.08f + 0.92f * static_cast<float>(std::pow(rng.uniform(), 6.0));
        const float t = static_cast<float>(rng.uniform());
        const glm::vec3 col = t < 0.2f ? glm::vec3(1.0f, 0.8f, 0.62f) : t < 0.8f ? glm::vec3(1.0f, 0.97f, 0.93f)
                                                                               : glm::vec3(0.74f, 0.84f, 1.0f);
        const float s = 0.5f + 0.9f * b;
        // Only stars with a halo need the wider square; two pixels are enough for the small core
        // of the rest.
        const int reach = b > 0.7f ? 6 : 2;
        for (int yy = static_cast<int>(cy) - reach; yy <= static_cast<int>(cy) + reach; ++yy)
            for (int xx = static_cast<int>(cx) - reach; xx <= static_cast<int>(cx) + reach; ++xx) {
                if (xx < 0 || yy < 0 || xx >= img.width || yy >= img.height) continue;
                const float dx = (xx + 0.5f - cx) / s, dy = (yy + 0.5f - cy) / s;
                const float r2 = dx * dx + dy * dy;
                float v = b * std::exp(-r2 * 0.6f);
                if (b > 0.7f) v += 0.1f * b * std::exp(-r2 * 0.05f);
                add(img.at(xx, yy), col * v);
            }
    }
}

void planet(Image& img, const Json& l, const MapSource& maps) {
    const Image& map = maps(l.at("map").get<std::string>());
    // Both maps are held by reference while drawing, so the source must keep the first one in
    // place when it is asked for the second.
    const Image* clouds = l.contains("clouds") ? &maps(l.at("clouds").get<std::string>()) : nullptr;
    const glm::vec2 c = vec2Of(l.at("centre"));
    const float h = static_cast<float>(img.height);
    // The centre is scaled by width and height separately but the radius by height alone, so the
    // disc stays round.
    const float cx = c.x * img.width, cy = c.y * h, r = l.at("radius").get<float>() * h;
    const glm::vec3 light = glm::normalize(vec3Of(l.at("light")));
    const glm::vec3 atmo = l.contains("atmosphere") ? vec3Of(l.at("atmosphere")) : glm::vec3(0);
    const float haze = l.value("haze", 0.0f), ambient = l.value("ambient", 0.04f), brightness = l.value("brightness", 1.0f);
    const glm::mat3 turn = rotation(l.value("spin", 0.0f), l.value("tilt", 0.0f), l.value("roll", 0.0f));
    // The box reaches 1.25 radii to leave room for the air glow, which has faded to about a
    // thousandth by then, so its square cut does not show.
    const int x0 = std::max(0, static_cast<int>(cx - r * 1.25f)), x1 = std::min(img.width - 1, static_cast<int>(cx + r * 1.25f));
    const int y0 = std::max(0, static_cast<int>(cy - r * 1.25f)), y1 = std::min(img.height - 1, static_cast<int>(cy + r * 1.25f));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Four samples a pixel: a smooth limb.
            glm::vec3 sum(0);
            float cover = 0;
            for (int s = 0; s < 4; ++s) {
                // The two bits of s pick the column and the row, giving offsets of 0.25 and 0.75
                // within the pixel. py is negated because rows count downwards while the sphere's
                // y points up.
                const float px = (x + 0.25f + 0.5f * (s & 1) - cx) / r, py = -(y + 0.25f + 0.5f * (s >> 1) - cy) / r;
                const float d2 = px * px + py * py;
                if (d2 > 1) continue;
                // The point on the unit sphere facing the viewer, seen without perspective. It is
                // also the surface normal, still in screen directions.
                const glm::vec3 n(px, py, std::sqrt(1 - d2));
                // The surface point in the planet's own frame: longitude 0 towards -Z, north up.
                const glm::vec3 p = glm::transpose(turn) * n;
                const float lon = std::atan2(p.x, -p.z), lat = std::asin(std::clamp(p.y, -1.f, 1.f));
                // Moves negative longitudes up a full turn so that u runs from 0 to 1; v is 0 at
                // the north pole and 1 at the south.
                const float u = (lon < 0 ? lon + 2 * kPi : lon) / (2 * kPi), v = 0.5f - lat / kPi;
                glm::vec3 albedo = glm::vec3(sampleMap(map, u, v)) * brightness;
                if (clouds) {
                    // Clouds are read a hundredth of a turn further on, so they sit slightly apart
                    // from the ground below them.
                    const glm::vec4 cl = sampleMap(*clouds, u + 0.01f, v);
                    albedo = albedo * (1 - cl.a) + glm::vec3(cl) * cl.a;
                }
                // Uses the unturned normal, so `spin` and `tilt` move the map under the light but
                // leave the day side where it is.
                const float lambert = std::max(0.f, glm::dot(n, light));
                // 0 at the middle of the disc, where n.z is 1, and 1 at the limb, so the haze
                // gathers at the edge.
                const float fresnel = std::pow(1 - n.z, 3.f);
                sum += albedo * (ambient + lambert) + atmo * haze * fresnel * (0.25f + lambert);
                cover += 0.25f;
            }
            glm::vec4& out = img.at(x, y);
            // cover * 4 is the number of samples that hit. With three hits the sum is divided by 3
            // and then laid on at 0.75, so the background does not darken the colour twice.
            if (cover > 0) blend(out, sum / (cover * 4), cover);
            // A thin glow of air beyond the limb, on the lit side.
            const float dx = (x + 0.5f - cx) / r, dy = -(y + 0.5f - cy) / r;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Starts just inside the limb so that no dark gap opens between disc and air. Outside,
            // the glow drops quickly: at d = 1.1 it is down to about 6%.
            if (haze > 0 && d > 0.98f) {
                const float lit = std::max(0.f, glm::dot(glm::normalize(glm::vec3(dx, dy, 0.2f)), light));
                add(out, atmo * haze * 0.6f * std::exp(-(d - 1) * 28) * (0.2f + lit));
            }
        }
}

void model(Image& img, const Json& l, const std::filesystem::path& meshDir) {
    ObjMesh mesh;
    std::string error;
    // A mesh that can't be read ends the whole poster with the reader's message rather than
    // leaving a gap in the scene.
    if (!readObj(meshDir / (l.at("mesh").get<std::string>() + ".obj"), mesh, error)) throw std::runtime_error(error);
    // The bounds start inside out, so the first vertex sets both of them.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec3 mid = (lo + hi) * 0.5f;
    // Measured before turning, so changing yaw, pitch or roll does not change the model's scale.
    // With `size` 0.35 in a picture 540 high, the longest side spans 189 pixels when it lies
    // across the view.
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const glm::vec2 c = vec2Of(l.at("centre"));
    const float h = static_cast<float>(img.height);
    const float scale = l.at("size").get<float>() * h / extent;
    const glm::mat3 turn = rotation(l.value("yaw", 0.0f), l.value("pitch", 0.0f), l.value("roll", 0.0f));
    const glm::vec3 light = glm::normalize(vec3Of(l.at("light")));
    const glm::vec3 colour = vec3Of(l.at("colour")), rim = l.contains("rim") ? vec3Of(l.at("rim")) : glm::vec3(0);
    const float ambient = l.value("ambient", 0.08f);
    // Model frame to screen: the game's frame is left-handed (+Z forward); on screen x runs
    // right, y down, and depth grows towards the viewer.
    auto toScreen = [&](glm::vec3 p) {
        // Taking off the middle of the bounding box first makes the model turn about it and puts
        // that point at `centre`.
        const glm::vec3 q = turn * (p - mid);
        return glm::vec3(c.x * img.width + q.x * scale, c.y * h - q.y * scale, -q.z);
    };
    // Drawn at twice the size and averaged down, for smooth edges.
    const int ss = 2, W = img.width * ss, H = img.height * ss;
    // The very low starting depth also marks samples no triangle has covered; the averaging below
    // tests for it.
    std::vector<float> depth(static_cast<size_t>(W) * H, -1e30f);
    std::vector<glm::vec3> colourAt(static_cast<size_t>(W) * H, glm::vec3(0));
    for (const auto& tri : mesh.triangles) {
        glm::vec3 s[3], n[3];
        for (int k = 0; k < 3; ++k) {
            // Only x and y grow with the supersampling; depth stays in model units, as it is
            // compared just with other depths.
            s[k] = toScreen(mesh.positions[tri[k].v]) * glm::vec3(ss, ss, 1);
            // A corner without a normal gives a zero vector. If all three are missing, the blend
            // below has no length and the flat face normal takes over.
            n[k] = tri[k].vn >= 0 ? turn * mesh.normals[tri[k].vn] : glm::vec3(0);
        }
        const glm::vec3 face = glm::normalize(glm::cross(turn * (mesh.positions[tri[1].v] - mesh.positions[tri[0].v]),
                                                          turn * (mesh.positions[tri[2].v] - mesh.positions[tri[0].v])));
        // Twice the signed area, whose sign depends on the winding. The weights below are divided
        // by it, so they come out positive inside the triangle either way, and faces of both
        // windings are drawn.
        const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
        // Triangles seen edge-on cover nothing and would bring a division by nearly zero.
        if (std::fabs(area) < 1e-6f) continue;
        const int xa = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
        const int xb = std::min(W - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
        const int ya = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
        const int yb = std::min(H - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // Each weight is 1 at its own corner and 0 along the opposite side, so a negative
                // one means the sample lies outside.
                const float b0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
                const float b1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
                const float b2 = 1 - b0 - b1;
                if (b0 < 0 || b1 < 0 || b2 < 0) continue;
                // Without perspective, depth is linear across the triangle, so plain weights are
                // exact.
                const float d = b0 * s[0].z + b1 * s[1].z + b2 * s[2].z;
                float& dz = depth[static_cast<size_t>(y) * W + x];
                // Larger is nearer. At equal depth the triangle drawn first stays.
                if (d <= dz) continue;
                dz = d;
                glm::vec3 normal = n[0] * b0 + n[1] * b1 + n[2] * b2;
                normal = glm::length(normal) > 1e-4f ? glm::normalize(normal) : face;
                // The game's frame has +Z away from the viewer; the screen's z comes towards it.
                normal.z = -normal.z;
                const float lambert = std::max(0.f, glm::dot(normal, light));
                // Halfway between the light and the viewer, who looks along z from infinitely far
                // off; the highlight is strongest where the normal points this way.
                const glm::vec3 half = glm::normalize(light + glm::vec3(0, 0, 1));
                const float specular = std::pow(std::max(0.f, glm::dot(normal, half)), 28.f) * 0.6f;
                // Grows as the surface turns away from the viewer and does not depend on the
                // light, so the rim colour also outlines the dark side.
                const float edge = std::pow(1 - std::max(0.f, normal.z), 2.5f);
                colourAt[static_cast<size_t>(y) * W + x] = colour * (ambient + lambert) + glm::vec3(specular) + rim * edge;
            }
    }
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            glm::vec3 sum(0);
            int hits = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const size_t i = static_cast<size_t>(y * ss + sy) * W + (x * ss + sx);
                    if (depth[i] > -1e29f) {
                        sum += colourAt[i];
                        ++hits;
                    }
                }
            // Averages only the covered samples and uses their share as opacity: three of four
            // give their mean colour at 0.75.
            if (hits) blend(img.at(x, y), sum / static_cast<float>(hits), hits / static_cast<float>(ss * ss));
        }
    // Engine and weapon glows at points of the model.
    if (l.contains("glows")) {
        // `glow` is required as soon as `glows` is present, even though `glowSize` has a default.
        const glm::vec3 g = vec3Of(l.at("glow"));
        const float radius = l.value("glowSize", 0.03f) * h;
        for (const Json& p : l.at("glows")) {
            // toScreen gives picture pixels here, without the factor ss, because the glows go
            // straight onto the finished image. No depth is tested, so a glow behind the hull
            // shows through it.
            const glm::vec3 at = toScreen(vec3Of(p));
            for (int y = std::max(0, static_cast<int>(at.y - radius * 3)); y < std::min(img.height, static_cast<int>(at.y + radius * 3)); ++y)
                for (int x = std::max(0, static_cast<int>(at.x - radius * 3)); x < std::min(img.width, static_cast<int>(at.x + radius * 3)); ++x) {
                    const float dx = (x + 0.5f - at.x) / radius, dy = (y + 0.5f - at.y) / radius;
                    const float r2 = dx * dx + dy * dy;
                    // A tight bright core plus a wide, weak halo.
                    add(img.at(x, y), g * (std::exp(-r2 * 2.5f) * 1.4f + std::exp(-r2 * 0.3f) * 0.25f));
                }
        }
    }
}

void beam(Image& img, const Json& l) {
    const float h = static_cast<float>(img.height);
    const glm::vec2 a = vec2Of(l.at("from")) * glm::vec2(img.width, h), b = vec2Of(l.at("to")) * glm::vec2(img.width, h);
    const float w = l.at("width").get<float>() * h;
    const glm::vec3 col = vec3Of(l.at("colour"));
    const glm::vec2 ab = b - a;
    // The floor avoids a division by zero when both ends coincide; t is then 0, the fade is 0 and
    // nothing is drawn.
    const float len2 = std::max(glm::dot(ab, ab), 1e-6f);
    const int x0 = std::max(0, static_cast<int>(std::min(a.x, b.x) - w * 6)), x1 = std::min(img.width - 1, static_cast<int>(std::max(a.x, b.x) + w * 6));
    const int y0 = std::max(0, static_cast<int>(std::min(a.y, b.y) - w * 6)), y1 = std::min(img.height - 1, static_cast<int>(std::max(a.y, b.y) + w * 6));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p(x + 0.5f, y + 0.5f);
            // The nearest place on the beam, from 0 at `from` to 1 at `to`. Pixels past an end are
            // held at that end.
            const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f);
            const float d = glm::length(p - (a + ab * t)) / w;
            // The second smoothstep has its edges swapped so that it falls, from 1 at 0.85 to 0 at
            // the end. Since t is clamped, nothing is drawn beyond either end.
            const float fade = smoothstep(0.f, 0.15f, t) * smoothstep(1.f, 0.85f, t);
            // The white part falls off much faster than the coloured one: half a width out, the
            // colour is still at 0.57 and the white at about 0.02. This gives a hot core in a
            // tinted sheath.
            add(img.at(x, y), (col * std::exp(-d * d * 3) * 1.2f + glm::vec3(1) * std::exp(-d * d * 14) * 0.8f) * fade);
        }
}

void glow(Image& img, const Json& l) {
    const float h = static_cast<float>(img.height);
    const glm::vec2 c = vec2Of(l.at("centre")) * glm::vec2(img.width, h);
    const float r = l.at("radius").get<float>() * h;
    const glm::vec3 col = vec3Of(l.at("colour"));
    // At three radii the light is down to less than a millionth, so the square limit leaves no
    // visible edge.
    for (int y = std::max(0, static_cast<int>(c.y - r * 3)); y < std::min(img.height, static_cast<int>(c.y + r * 3)); ++y)
        for (int x = std::max(0, static_cast<int>(c.x - r * 3)); x < std::min(img.width, static_cast<int>(c.x + r * 3)); ++x) {
            const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - c) / r;
            add(img.at(x, y), col * std::exp(-d * d * 1.6f));
        }
}

// A bubble of energy: bright at its rim, a faint hexagon weave across it.
void shield(Image& img, const Json& l) {
    const float h = static_cast<float>(img.height);
    const glm::vec2 c = vec2Of(l.at("centre")) * glm::vec2(img.width, h);
    const float r = l.at("radius").get<float>() * h;
    const glm::vec3 col = vec3Of(l.at("colour"));
    const float cells = l.value("cells", 9.0f);
    for (int y = std::max(0, static_cast<int>(c.y - r * 1.1f)); y < std::min(img.height, static_cast<int>(c.y + r * 1.1f)); ++y)
        for (int x = std::max(0, static_cast<int>(c.x - r * 1.1f)); x < std::min(img.width, static_cast<int>(c.x + r * 1.1f)); ++x) {
            const glm::vec2 p = (glm::vec2(x + 0.5f, y + 0.5f) - c) / r;
            const float d = glm::length(p);
            if (d > 1.06f) continue;
            // Height of the bubble towards the viewer: 1 in the middle, 0 at the rim and held at 0
            // in the thin band outside it.
            const float z = std::sqrt(std::max(0.f, 1 - d * d));
            // The first term brightens as the surface turns edge-on; the second adds a narrow ring
            // around d = 1 that is gone at 0.9 and 1.06.
            const float rimK = std::pow(1 - z, 2.2f) + smoothstep(1.06f, 0.99f, d) * smoothstep(0.9f, 1.0f, d) * 0.8f;
            // Hexagon distance on the bubble's surface, bent by its curvature.
            const glm::vec2 q = p / (0.35f + 0.65f * z) * cells;
            // The centres of a hexagon pattern form two rectangular grids, each 1.732 by 1 and
            // shifted by half a cell from the other. a and b are the offsets from the nearest
            // centre in each; fabs mirrors the pattern, so fmod gets no negative input.
            const glm::vec2 a(std::fmod(std::fabs(q.x), 1.732f) - 0.866f, std::fmod(std::fabs(q.y), 1.0f) - 0.5f);
            const glm::vec2 b(std::fmod(std::fabs(q.x) + 0.866f, 1.732f) - 0.866f, std::fmod(std::fabs(q.y) + 0.5f, 1.0f) - 0.5f);
            // The closer of the two centres owns the pixel.
            const glm::vec2 g = glm::dot(a, a) < glm::dot(b, b) ? a : b;
            // Distance measured across the flat sides: 0 at the cell's centre and 0.5 on every
            // border, so the ramp from 0.40 to 0.48 draws lines along the borders.
            const float hex = std::max(std::fabs(g.y), std::fabs(g.x) * 0.866f + std::fabs(g.y) * 0.5f);
            const float line = smoothstep(0.40f, 0.48f, hex) * 0.35f;
            // The weave strengthens towards the rim and 0.05 tints the whole bubble. The last
            // factor fades everything to 0 at the 1.06 cutoff, which would otherwise show as a
            // hard edge.
            add(img.at(x, y), col * (rimK * 0.9f + line * (0.3f + 0.7f * (1 - z)) + 0.05f) * smoothstep(1.06f, 1.0f, d));
        }
}

void vignette(Image& img, const Json& l) {
    const float k = l.value("strength", 0.5f);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float u = (x + 0.5f) / img.width - 0.5f, v = (y + 0.5f) / img.height - 0.5f;
            // Offsets are fractions of width and height, so the oval follows the picture's shape.
            // The corners reach 0.89, past the full-strength point of 0.85: with strength 0.6 they
            // keep 40% of their light.
            const float d = std::sqrt(u * u * 1.2f + v * v * 2.0f);
            // Darkens only what has been drawn so far; layers listed later keep their full
            // brightness.
            img.at(x, y) *= glm::vec4(glm::vec3(1 - k * smoothstep(0.3f, 0.85f, d)), 1);
        }
}

}  // namespace

// Paints onto one opaque black image, each layer over the result of those before it, so the order
// of the list decides what covers what. A layer type outside the chain below throws and no image
// is returned.
Image poster(const Json& d, const MapSource& maps, const std::filesystem::path& meshDir) {
    const int w = d.at("size").at(0), h = d.at("size").at(1);
    const std::uint64_t seed = d.at("seed");
    Image img(w, h, glm::vec4(0, 0, 0, 1));
    for (const Json& l : d.at("layers")) {
        const std::string type = l.at("type");
        if (type == "space") space(img, l, seed);
        else if (type == "planet") planet(img, l, maps);
        else if (type == "model") model(img, l, meshDir);
        else if (type == "beam") beam(img, l);
        else if (type == "glow") glow(img, l);
        else if (type == "shield") shield(img, l);
        else if (type == "vignette") vignette(img, l);
        else throw std::runtime_error("unknown poster layer \"" + type + "\"");
    }
    return img;
}

}  // namespace artkit
