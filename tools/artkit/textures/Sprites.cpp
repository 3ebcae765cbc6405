// Screen sprites: HUD elements (white or lightly coloured, so the game can tint them) with
// soft dark outlines that keep them readable over bright planets, and particle sprites whose
// colour fades to black with their alpha, so they work with additive blending.
#include "Textures.h"
#include "core/Noise.h"
#include "core/Rng.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/trigonometric.hpp>
#include <initializer_list>
#include <vector>

namespace artkit {

namespace {

using glm::vec2;
using glm::vec4;
using Sdf = std::function<float(vec2)>;  // signed distance in sprite units (the square is -1..1)

float sdCircle(vec2 p, float r) { return glm::length(p) - r; }
float sdRing(vec2 p, float r, float t) { return std::fabs(glm::length(p) - r) - t * 0.5f; }
float sdSegment(vec2 p, vec2 a, vec2 b, float r) {
    const vec2 pa = p - a, ba = b - a;
    const float k = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * k) - r;
}
float sdRoundBox(vec2 p, vec2 half, float r) {
    const vec2 q = glm::abs(p) - half + vec2(r);
    return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
// Five-pointed star, point up, outer radius r, inner radius r * k.
float sdStar(vec2 p, float r, float k) {
    const float pi = 3.14159265f;
    float best = 1e9f;
    bool inside = false;
    vec2 prev(0);
    for (int i = 0; i <= 10; ++i) {
        const float a = pi / 2 + i * pi / 5;
        const float rr = (i % 2) ? r * k : r;
        const vec2 v(rr * std::cos(a), rr * std::sin(a));
        if (i > 0) {
            const vec2 e = v - prev, w = p - prev;
            const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
            best = std::min(best, glm::dot(b, b));
            // Crossing test for inside/outside.
            if ((prev.y > p.y) != (v.y > p.y) && p.x < (v.x - prev.x) * (p.y - prev.y) / (v.y - prev.y) + prev.x)
                inside = !inside;
        }
        prev = v;
    }
    return (inside ? -1.f : 1.f) * std::sqrt(best);
}
float unite(float a, float b) { return std::min(a, b); }
// A closed polygon (corners in order): distance to its edges, negative inside.
float sdPolygon(vec2 p, std::initializer_list<vec2> corners) {
    const std::vector<vec2> v(corners);
    float best = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const vec2 e = v[i] - v[j], w = p - v[j];
        const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        best = std::min(best, glm::dot(b, b));
        if ((v[j].y > p.y) != (v[i].y > p.y) && p.x < (v[i].x - v[j].x) * (p.y - v[j].y) / (v[i].y - v[j].y) + v[j].x)
            inside = !inside;
    }
    return (inside ? -1.f : 1.f) * std::sqrt(best);
}
vec2 turned(vec2 p, float degrees) {
    const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
    return {c * p.x + s * p.y, -s * p.x + c * p.y};
}

class Canvas {
public:
    Canvas(int w, int h) : img_(w, h), px_(2.f / std::min(w, h)) {}
    // Sprite coordinates of a pixel centre: y up, the shorter side spans -1..1.
    vec2 at(int x, int y) const {
        return {(x + 0.5f - img_.width * 0.5f) * px_, (img_.height * 0.5f - y - 0.5f) * px_};
    }
    // Paints `c` (straight alpha) where the shape is, antialiased over one pixel, over what is there.
    void fill(const Sdf& sdf, const std::function<vec4(vec2)>& c) {
        for (int y = 0; y < img_.height; ++y)
            for (int x = 0; x < img_.width; ++x) {
                const vec2 p = at(x, y);
                const float cov = std::clamp(0.5f - sdf(p) / px_, 0.f, 1.f);
                if (cov <= 0) continue;
                vec4 s = c(p);
                s.a *= cov;
                vec4& d = img_.at(x, y);
                const float a = s.a + d.a * (1 - s.a);
                const glm::vec3 rgb = a > 0 ? (glm::vec3(s) * s.a + glm::vec3(d) * d.a * (1 - s.a)) / a : glm::vec3(0);
                d = vec4(rgb, a);
            }
    }
    void fill(const Sdf& sdf, vec4 c) {
        fill(sdf, [c](vec2) { return c; });
    }
    // A shape with a soft dark edge round it.
    void outlined(const Sdf& sdf, vec4 c, float edge = 0.06f) {
        fill([&](vec2 p) { return sdf(p) - edge; }, vec4(0, 0, 0, 0.45f));
        fill(sdf, c);
    }
    float pixel() const { return px_; }
    Image& image() { return img_; }

private:
    Image img_;
    float px_;
};

vec4 rgba(const Json& j, vec4 fallback) {
    if (j.is_null()) return fallback;
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.size() > 3 ? j.at(3).get<float>() : 1.f};
}

// Particle sprites: straight colour times intensity, alpha = intensity.
Image particle(const std::string& shape, int w, int h, const Json& d) {
    Image img(w, h);
    const Noise3 n(d.value("seed", 1ull));
    const float px = 2.f / std::min(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const vec2 p((x + 0.5f - w * 0.5f) * px, (h * 0.5f - y - 0.5f) * px);
            const float r = glm::length(p);
            glm::vec3 c(1);
            float a = 0;
            if (shape == "glow") {
                a = std::exp(-r * r * 5.f) * smoothstep(1.f, 0.85f, r);
            } else if (shape == "spark") {
                const float cross = std::exp(-std::fabs(p.x) * 30.f) * std::exp(-std::fabs(p.y) * 3.f) +
                                    std::exp(-std::fabs(p.y) * 30.f) * std::exp(-std::fabs(p.x) * 3.f);
                a = std::min(1.f, std::exp(-r * r * 30.f) + 0.6f * cross) * smoothstep(1.f, 0.8f, r);
            } else if (shape == "explosion") {
                // Billowing fireball: the edge is pushed in and out by noise; hot core, red rim.
                const float ang = std::atan2(p.y, p.x);
                const float edge = 0.72f + 0.16f * static_cast<float>(n.fbm(std::cos(ang) * 1.8, std::sin(ang) * 1.8, 0.5, 4));
                const float body = static_cast<float>(n.fbm(p.x * 3.5, p.y * 3.5, 2.5, 5));
                const float t = std::clamp(r / edge, 0.f, 1.2f);
                const float heat = std::clamp(1.15f - t + 0.35f * body, 0.f, 1.f);
                a = smoothstep(1.0f, 0.6f, t) * std::clamp(0.75f + 0.5f * body + 0.3f * (1 - t), 0.f, 1.f);
                c = heat > 0.7f ? glm::mix(glm::vec3(1, 0.75f, 0.3f), glm::vec3(1, 0.97f, 0.85f), (heat - 0.7f) / 0.3f)
                    : heat > 0.35f ? glm::mix(glm::vec3(0.9f, 0.3f, 0.05f), glm::vec3(1, 0.75f, 0.3f), (heat - 0.35f) / 0.35f)
                                   : glm::mix(glm::vec3(0.35f, 0.06f, 0.02f), glm::vec3(0.9f, 0.3f, 0.05f), heat / 0.35f);
            } else if (shape == "flame") {
                // Exhaust plume: nozzle at the bottom edge, tip at the top; white-blue core, orange tail.
                const float v = (y + 0.5f) / h;          // 0 at the top (tip) .. 1 at the bottom (nozzle)
                const float u = (x + 0.5f) / w * 2 - 1;  // -1..1 across
                const float along = 1 - v;                // 0 at the nozzle .. 1 at the tip
                const float width = 0.72f * (1 - along) + 0.08f;
                const float flicker = 0.12f * static_cast<float>(n.fbm(u * 3, along * 6, 0.3, 4));
                const float across = std::fabs(u) / (width + flicker * width);
                a = std::exp(-across * across * 3.f) * smoothstep(1.f, 0.55f, along + flicker) * smoothstep(0.f, 0.04f, 1 - v) *
                    smoothstep(1.f, 0.85f, std::fabs(u));
                const float core = std::exp(-across * across * 12.f) * (1 - along);
                c = glm::mix(glm::mix(glm::vec3(1, 0.45f, 0.1f), glm::vec3(1, 0.8f, 0.4f), 1 - along),
                             glm::vec3(0.8f, 0.9f, 1.0f), std::clamp(core * 1.4f, 0.f, 1.f));
            } else if (shape == "ring") {
                // A thin soft ring: shock waves, scan sweeps, portal rims.
                const float band = (r - 0.78f) / 0.08f;
                a = std::exp(-band * band) + 0.25f * std::exp(-r * r * 2.5f) * smoothstep(0.9f, 0.6f, r) * 0.4f;
            } else if (shape == "shockring") {
                // A shock wave seen face on: a thin bright ring with a softer glow inside it.
                const float ring = std::exp(-std::pow((r - 0.82f) / 0.045f, 2.f));
                const float glow = 0.3f * std::exp(-std::pow((r - 0.7f) / 0.16f, 2.f));
                a = (ring + glow) * smoothstep(1.f, 0.93f, r);
                c = glm::mix(glm::vec3(0.55f, 0.75f, 1.f), glm::vec3(1.f), ring);
            } else if (shape == "smoke") {
                // Soft grey puff for alpha blending (launch smoke, dust).
                const float ang = std::atan2(p.y, p.x);
                const float edge = 0.7f + 0.2f * static_cast<float>(n.fbm(std::cos(ang) * 2, std::sin(ang) * 2, 4.5, 4));
                const float body = static_cast<float>(n.fbm(p.x * 4, p.y * 4, 7.5, 5));
                a = smoothstep(1.f, 0.5f, r / edge) * std::clamp(0.6f + 0.7f * body, 0.f, 1.f) * 0.9f;
                const float g = 0.72f + 0.2f * body - 0.15f * r;
                img.at(x, y) = vec4(g, g, g * 1.02f, a);
                continue;
            } else if (shape == "cloud") {
                // A fair-weather cloud for alpha blending: a heap of soft round puffs, flatter at
                // the bottom, white on top and grey underneath.
                float body = 0;
                Rng pick(d.value("seed", 1ull) * 31 + 7);
                for (int i = 0; i < 11; ++i) {
                    const float bx = static_cast<float>(pick.range(-0.55, 0.55));
                    const float by = static_cast<float>(pick.range(-0.2, 0.2)) + 0.25f * (1 - std::fabs(bx) / 0.55f) - 0.1f;
                    const float br = static_cast<float>(pick.range(0.28, 0.42));
                    const vec2 q = (p - vec2(bx, by)) / br;
                    body = std::max(body, std::exp(-glm::dot(q, q) * 1.2f));
                }
                const float fluff = static_cast<float>(n.fbm(p.x * 5, p.y * 5, 3.5, 4));
                const float flat = smoothstep(-0.45f, -0.25f, p.y);
                a = std::clamp((body * 1.35f - 0.25f + 0.25f * fluff) * flat, 0.f, 1.f) * smoothstep(1.f, 0.8f, r);
                const float g = 0.78f + 0.22f * smoothstep(-0.4f, 0.3f, p.y) + 0.05f * fluff;
                img.at(x, y) = vec4(std::min(g, 1.f), std::min(g, 1.f), std::min(g * 1.03f, 1.f), a);
                continue;
            } else {
                throw std::runtime_error("unknown particle \"" + shape + "\"");
            }
            a = std::clamp(a, 0.f, 1.f);
            img.at(x, y) = vec4(c * a, a);
        }
    return img;
}

}  // namespace

Image sprite(const Json& d) {
    const std::string shape = d.at("shape");
    const int w = d.at("size").at(0), h = d.at("size").at(1);
    if (d.value("particle", false)) return particle(shape, w, h, d);
    Canvas cv(w, h);
    const vec4 white(1), col = rgba(d.value("colour", Json()), white), rim = rgba(d.value("rim", Json()), vec4(0.2f, 0.22f, 0.27f, 1));
    const float px = cv.pixel();
    if (shape == "crosshair") {
        const Sdf s = [](vec2 p) {
            float v = sdRing(p, 0.42f, 0.06f);
            v = unite(v, sdSegment(p, {0.58f, 0}, {0.84f, 0}, 0.035f));
            v = unite(v, sdSegment(p, {-0.58f, 0}, {-0.84f, 0}, 0.035f));
            v = unite(v, sdSegment(p, {0, 0.58f}, {0, 0.84f}, 0.035f));
            v = unite(v, sdSegment(p, {0, -0.58f}, {0, -0.84f}, 0.035f));
            return unite(v, sdCircle(p, 0.05f));
        };
        cv.outlined(s, col);
    } else if (shape == "lock") {
        // Target lock: four corner brackets round the target and a small diamond in the middle.
        const Sdf s = [](vec2 p) {
            const vec2 q = glm::abs(p);
            float v = unite(sdSegment(q, {0.55f, 0.85f}, {0.85f, 0.85f}, 0.05f), sdSegment(q, {0.85f, 0.55f}, {0.85f, 0.85f}, 0.05f));
            return unite(v, std::fabs(p.x) + std::fabs(p.y) - 0.12f);
        };
        cv.outlined(s, col);
    } else if (shape == "pointer") {
        const Sdf s = [](vec2 p) { return unite(sdRing(p, 0.62f, 0.14f), sdCircle(p, 0.16f)); };
        cv.outlined(s, col, 0.1f);
    } else if (shape == "button") {
        cv.fill([](vec2 p) { return sdCircle(p, 0.95f); }, rim);
        cv.fill([](vec2 p) { return sdCircle(p, 0.86f); }, [&](vec2 p) {
            const float t = 0.5f + 0.5f * p.y;  // lighter at the top
            return vec4(glm::vec3(col) * (0.72f + 0.28f * t), col.a);
        });
        cv.fill([](vec2 p) { return sdRing(p, 0.8f, 0.03f); }, vec4(1, 1, 1, 0.35f));
    } else if (shape == "slider_track") {
        const float hy = 0.5f;
        const float hx = (w * 0.5f) * px - 0.1f;
        cv.fill([&](vec2 p) { return sdRoundBox(p, {hx, hy}, hy); }, rim);
        cv.fill([&](vec2 p) { return sdRoundBox(p, {hx - 0.14f, hy - 0.14f}, hy - 0.14f); }, col);
    } else if (shape == "slider_knob") {
        cv.fill([](vec2 p) { return sdCircle(p, 0.92f); }, rim);
        cv.fill([](vec2 p) { return sdCircle(p, 0.78f); }, [&](vec2 p) {
            return vec4(glm::vec3(col) * (0.8f + 0.2f * (0.5f + 0.5f * p.y)), col.a);
        });
        for (float x : {-0.22f, 0.f, 0.22f})
            cv.fill([x](vec2 p) { return sdSegment(p, {x, -0.3f}, {x, 0.3f}, 0.04f); }, vec4(0.45f, 0.48f, 0.55f, 1));
    } else if (shape == "gauge_ring") {
        cv.outlined([](vec2 p) { return sdRing(p, 0.8f, 0.18f); }, col, 0.04f);
    } else if (shape == "star") {
        const Sdf s = [](vec2 p) { return sdStar(p + vec2(0, 0.06f), 0.95f, 0.45f); };
        cv.fill(s, rim);
        const vec4 inner = col;
        cv.fill([&](vec2 p) { return s(p) + 0.09f; }, [&](vec2 p) {
            return vec4(glm::vec3(inner) * (0.85f + 0.25f * std::clamp(p.y, -1.f, 1.f)), inner.a);
        });
    } else if (shape == "check") {
        const Sdf s = [](vec2 p) {
            return unite(sdSegment(p, {-0.62f, 0.02f}, {-0.2f, -0.45f}, 0.12f), sdSegment(p, {-0.2f, -0.45f}, {0.66f, 0.55f}, 0.12f));
        };
        cv.outlined(s, col, 0.07f);
    } else if (shape == "padlock") {
        const Sdf shackle = [](vec2 p) {
            const float arc = p.y > 0.05f ? sdRing(p - vec2(0, 0.05f), 0.38f, 0.14f)
                                          : std::fabs(std::fabs(p.x) - 0.38f) - 0.07f;
            return std::max(arc, p.y < 0.05f ? std::fabs(p.y + 0.1f) - 0.15f : -1.f);
        };
        const Sdf body = [](vec2 p) { return sdRoundBox(p - vec2(0, -0.38f), {0.62f, 0.45f}, 0.1f); };
        cv.outlined([&](vec2 p) { return unite(shackle(p), body(p)); }, rim, 0.05f);
        cv.fill([&](vec2 p) { return body(p) + 0.07f; }, col);
        cv.fill([&](vec2 p) { return shackle(p) + 0.04f; }, col);
        cv.fill([](vec2 p) { return unite(sdCircle(p - vec2(0, -0.3f), 0.1f), sdSegment(p, {0, -0.3f}, {0, -0.58f}, 0.045f)); }, rim);
    } else if (shape == "joystick_base") {
        cv.fill([](vec2 p) { return sdCircle(p, 0.97f); }, vec4(0.05f, 0.06f, 0.09f, 0.4f));
        cv.fill([](vec2 p) { return sdRing(p, 0.9f, 0.05f); }, vec4(glm::vec3(col), 0.75f));
        cv.fill([](vec2 p) { return sdRing(p, 0.45f, 0.02f); }, vec4(glm::vec3(col), 0.3f));
        for (int i = 0; i < 4; ++i) {
            const float a = i * 1.5707963f;
            const vec2 dir(std::cos(a), std::sin(a)), side(-dir.y, dir.x);
            cv.fill([=](vec2 p) {
                // A small arrowhead pointing outwards: flat base, apex 0.16 further out.
                const vec2 q(glm::dot(p, side), glm::dot(p, dir) - 0.72f);
                return std::max(-0.06f - q.y, (q.y - 0.1f + 1.6f * std::fabs(q.x)) / 1.887f);
            }, vec4(glm::vec3(col), 0.7f));
        }
    } else if (shape == "joystick_knob") {
        cv.fill([](vec2 p) { return sdCircle(p, 0.95f); }, vec4(0, 0, 0, 0.35f));
        cv.fill([](vec2 p) { return sdCircle(p, 0.86f); }, [&](vec2 p) {
            const float t = std::clamp(1.f - glm::length(p - vec2(-0.25f, 0.3f)) * 0.7f, 0.f, 1.f);
            return vec4(glm::vec3(col) * (0.7f + 0.3f * t), 0.9f);
        });
        cv.fill([](vec2 p) { return sdRing(p, 0.86f, 0.05f); }, vec4(1, 1, 1, 0.8f));
    } else if (shape == "bubble") {
        // A speech bubble: a rounded box over a tail that points down and to the left, at the
        // speaker; its text goes in the box's upper part.
        const float hx = (w * 0.5f) * px - 0.08f;
        const Sdf bubble = [hx](vec2 p) {
            const float body = sdRoundBox(p - vec2(0, 0.16f), {hx, 0.74f}, 0.32f);
            // The tail: a triangle from the box's lower edge to its tip.
            const vec2 a(-hx + 0.35f, -0.4f), b(-hx + 0.85f, -0.4f), c(-hx + 0.12f, -0.9f);
            auto side = [](vec2 p, vec2 u, vec2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
            const bool inside = side(p, a, b) <= 0 && side(p, b, c) <= 0 && side(p, c, a) <= 0;
            const float edge = std::min({sdSegment(p, a, b, 0), sdSegment(p, b, c, 0), sdSegment(p, c, a, 0)});
            return std::min(body, inside ? -edge : edge);
        };
        cv.fill([&](vec2 p) { return bubble(p) - 0.03f; }, rim);
        cv.fill(bubble, [&](vec2 p) { return vec4(glm::vec3(col) * (0.94f + 0.06f * std::clamp(p.y, -1.f, 1.f)), col.a); });
    } else if (shape == "helipad") {
        // The landing marking: a yellow ring round a white H, to lay on the pad's concrete.
        const vec4 ring = rim;
        cv.fill([](vec2 p) { return sdRing(p, 0.86f, 0.08f); }, ring);
        const Sdf h = [](vec2 p) {
            const float left = sdRoundBox(p - vec2(-0.3f, 0), {0.07f, 0.46f}, 0.01f);
            const float right = sdRoundBox(p - vec2(0.3f, 0), {0.07f, 0.46f}, 0.01f);
            return unite(unite(left, right), sdRoundBox(p, {0.3f, 0.065f}, 0.01f));
        };
        cv.fill(h, col);
    } else if (shape == "panel" || shape == "slice_button") {
        // Nine-slice pictures for windows and buttons: a rounded box with a soft shadow, a light
        // rim and a body that only changes from top to bottom, so its middle stretches unseen.
        const bool button = shape == "slice_button";
        const float half = 0.84f, radius = 0.42f, rimWidth = 0.05f, shadow = 0.14f;
        const Sdf box = [&](vec2 p) { return sdRoundBox(p, {half, half}, radius); };
        cv.fill([&](vec2 p) { return box(p) - shadow; }, [&](vec2 p) {
            const float d = std::clamp(box(p) / shadow, 0.f, 1.f);
            return vec4(0, 0, 0, 0.5f * (1 - d) * (1 - d));
        });
        cv.fill(box, vec4(glm::vec3(rim), 1.f));
        cv.fill([&](vec2 p) { return sdRoundBox(p, {half - rimWidth, half - rimWidth}, radius - rimWidth); }, [&](vec2 p) {
            const float t = std::clamp(0.5f + 0.5f * p.y / half, 0.f, 1.f);  // 0 bottom .. 1 top
            float shade = button ? 0.68f + 0.3f * t : 0.8f + 0.08f * t;
            if (button && p.y > 0.1f) shade += 0.08f;  // the gloss of the upper half
            return vec4(glm::vec3(col) * shade, col.a);
        });
    } else if (shape == "icon_energy_shield") {
        // A shield with a lightning bolt: the Earth's energy shield.
        const Sdf shield = [](vec2 p) {
            return sdPolygon(p, {{-0.6f, 0.7f}, {0.6f, 0.7f}, {0.6f, 0.12f}, {0.f, -0.72f}, {-0.6f, 0.12f}}) - 0.04f;
        };
        const Sdf bolt = [](vec2 p) {
            return sdPolygon(p, {{0.08f, 0.56f}, {-0.26f, 0.0f}, {-0.02f, 0.0f}, {-0.12f, -0.5f}, {0.26f, 0.12f}, {0.02f, 0.12f}});
        };
        cv.outlined([&](vec2 p) { return unite(std::fabs(shield(p)) - 0.06f, bolt(p)); }, col, 0.07f);
    } else if (shape == "icon_ship_shield") {
        // The player's ship inside a bubble.
        const Sdf ship = [](vec2 p) {
            return sdPolygon(p, {{0.f, 0.5f}, {0.36f, -0.36f}, {0.f, -0.16f}, {-0.36f, -0.36f}}) - 0.02f;
        };
        cv.outlined([&](vec2 p) { return unite(sdRing(p, 0.76f, 0.1f), ship(p)); }, col, 0.07f);
    } else if (shape == "icon_rockets") {
        // Two homing rockets climbing to the upper right.
        const Sdf rocket = [](vec2 p) {
            const float body = sdPolygon(p, {{0.f, 0.42f}, {0.1f, 0.26f}, {0.1f, -0.26f}, {-0.1f, -0.26f}, {-0.1f, 0.26f}});
            const float fins = sdPolygon(p, {{0.1f, -0.1f}, {0.22f, -0.32f}, {0.1f, -0.26f}, {-0.1f, -0.26f}, {-0.22f, -0.32f}, {-0.1f, -0.1f}});
            return unite(body, fins) - 0.015f;
        };
        cv.outlined([&](vec2 p) {
            const vec2 q = turned(p, -40.f);
            return unite(rocket((q - vec2(-0.22f, 0.12f)) * 1.15f) / 1.15f, rocket((q - vec2(0.26f, -0.18f)) * 1.15f) / 1.15f);
        }, col, 0.07f);
    } else if (shape == "icon_nitro") {
        // A flame with three speed chevrons ahead of it: the nitro burst.
        const Sdf flame = [](vec2 p) {  // a tongue of fire streaming to the left
            return sdPolygon(p, {{-0.62f, 0.f}, {-0.3f, 0.14f}, {-0.42f, 0.3f}, {0.f, 0.3f}, {0.16f, 0.16f},
                                 {0.2f, 0.f}, {0.16f, -0.16f}, {0.f, -0.3f}, {-0.42f, -0.3f}, {-0.3f, -0.14f}}) - 0.04f;
        };
        cv.outlined([&](vec2 p) {
            float v = flame(p - vec2(-0.2f, 0));
            for (float x : {0.22f, 0.46f, 0.7f})
                v = unite(v, unite(sdSegment(p, {x - 0.12f, 0.26f}, {x + 0.06f, 0}, 0.055f),
                                   sdSegment(p, {x + 0.06f, 0}, {x - 0.12f, -0.26f}, 0.055f)));
            return v;
        }, col, 0.07f);
    } else if (shape == "icon_dash") {
        // The ship leaping forward, with speed lines behind it.
        const Sdf ship = [](vec2 p) {
            return sdPolygon(p, {{0.56f, 0.f}, {-0.16f, 0.34f}, {0.f, 0.f}, {-0.16f, -0.34f}}) - 0.02f;
        };
        cv.outlined([&](vec2 p) {
            float v = ship(p - vec2(0.16f, 0));
            v = unite(v, sdSegment(p, {-0.78f, 0.24f}, {-0.26f, 0.24f}, 0.045f));
            v = unite(v, sdSegment(p, {-0.86f, 0.f}, {-0.2f, 0.f}, 0.045f));
            v = unite(v, sdSegment(p, {-0.78f, -0.24f}, {-0.26f, -0.24f}, 0.045f));
            return v;
        }, col, 0.07f);
    } else if (shape == "icon_cluster") {
        // A bomb bursting into seven fragments.
        cv.outlined([&](vec2 p) {
            float v = sdCircle(p, 0.24f);
            for (int i = 0; i < 7; ++i) {
                const float a = glm::radians(90.f + i * 360.f / 7);
                const vec2 dir(std::cos(a), std::sin(a));
                v = unite(v, sdCircle(p - dir * 0.62f, 0.1f));
                v = unite(v, sdSegment(p, dir * 0.32f, dir * 0.46f, 0.03f));
            }
            return v;
        }, col, 0.07f);
    } else if (shape == "icon_beam") {
        // A beam from an emitter at the lower left, bouncing off a surface at the right.
        cv.outlined([&](vec2 p) {
            float v = sdCircle(p - vec2(-0.62f, -0.5f), 0.16f);
            v = unite(v, sdSegment(p, {-0.62f, -0.5f}, {0.52f, 0.18f}, 0.06f));
            v = unite(v, sdSegment(p, {0.52f, 0.18f}, {-0.1f, 0.66f}, 0.05f));
            v = unite(v, sdSegment(p, {0.74f, -0.3f}, {0.74f, 0.7f}, 0.05f));
            return v;
        }, col, 0.07f);
    } else if (shape == "icon_stone") {
        // A lumpy rock with a lit upper left: the planet stones' counters (tinted per kind).
        const Sdf rock = [](vec2 p) {
            return sdPolygon(p, {{-0.52f, 0.38f}, {-0.12f, 0.66f}, {0.42f, 0.52f}, {0.7f, 0.06f},
                                 {0.5f, -0.5f}, {-0.06f, -0.66f}, {-0.58f, -0.38f}, {-0.72f, 0.02f}}) - 0.05f;
        };
        cv.outlined(rock, rim, 0.06f);
        cv.fill([&](vec2 p) { return rock(p) + 0.07f; }, [&](vec2 p) {
            const float lit = std::clamp(0.75f - 0.45f * glm::dot(p, vec2(0.7f, -0.7f)), 0.4f, 1.1f);
            return vec4(glm::vec3(col) * lit, col.a);
        });
        for (const vec2 c : {vec2(0.2f, 0.18f), vec2(-0.25f, -0.2f), vec2(0.3f, -0.3f)})
            cv.fill([c](vec2 p) { return sdCircle(p - c, 0.1f); }, vec4(glm::vec3(col) * 0.6f, col.a));
    } else {
        throw std::runtime_error("unknown sprite \"" + shape + "\"");
    }
    return cv.image();
}

}  // namespace artkit
