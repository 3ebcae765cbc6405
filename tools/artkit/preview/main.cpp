// artkit_preview: software-rendered look at models, for checking shapes without a GPU.
//
//   artkit_preview <out.png> <model.obj>...          three views of each model
//   artkit_preview --sheet <out.png> <image.png>...   pictures side by side over a dark checker
//   artkit_preview --globe <out.png> <map.png> [<clouds.png>]   a planet map on a lit sphere
//
// Each model gets one row of three orthographic views (side from +X, top from +Y, front from
// +Z), flat-lit with a depth buffer, each view fitted to its panel with the same scale.
#include "core/Image.h"
#include "core/ObjIO.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include <stb/stb_image.h>

namespace {

constexpr int kPanel = 320;

// Projects a point for a view: returns (screen x, screen y, depth towards the viewer).
glm::vec3 project(int view, glm::vec3 p) {
    switch (view) {
        case 0: return {p.z, p.y, p.x};    // side: nose to the right, seen from +X
        case 1: return {p.x, p.z, p.y};    // top: nose up the page, seen from +Y
        default: return {-p.x, p.y, p.z};  // front: seen from ahead of the nose
    }
}

void render(artkit::Image& img, int row, const artkit::ObjMesh& mesh) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (auto p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-3f});
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const float scale = (kPanel - 24) / extent;
    const glm::vec3 light = glm::normalize(glm::vec3(0.4f, 0.8f, 0.45f));
    for (int view = 0; view < 3; ++view) {
        std::vector<float> depth(kPanel * kPanel, -1e30f);
        const int ox = view * kPanel, oy = row * kPanel;
        for (const auto& tri : mesh.triangles) {
            glm::vec3 s[3], w[3];
            for (int k = 0; k < 3; ++k) {
                w[k] = mesh.positions[tri[k].v];
                const glm::vec3 q = project(view, w[k] - centre);
                s[k] = {kPanel * 0.5f + q.x * scale, kPanel * 0.5f - q.y * scale, q.z};
            }
            const glm::vec3 n = glm::normalize(glm::cross(w[1] - w[0], w[2] - w[0]));
            const float shade = 0.25f + 0.75f * std::max(0.f, glm::dot(n, light));
            const int x0 = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
            const int x1 = std::min(kPanel - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
            const int y0 = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
            const int y1 = std::min(kPanel - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
            const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
            if (std::fabs(area) < 1e-8f) continue;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = x + 0.5f, py = y + 0.5f;
                    const float b0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
                    const float b1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
                    const float b2 = 1 - b0 - b1;
                    if (b0 < 0 || b1 < 0 || b2 < 0) continue;
                    const float d = b0 * s[0].z + b1 * s[1].z + b2 * s[2].z;
                    float& dz = depth[y * kPanel + x];
                    if (d <= dz) continue;
                    dz = d;
                    img.at(ox + x, oy + y) = {shade * 0.85f, shade * 0.9f, shade, 1};
                }
        }
    }
}

struct Picture {
    int w = 0, h = 0;
    std::vector<glm::vec4> px;
    glm::vec4 sample(float u, float v) const {  // u wraps, v clamps; v = 0 at the top row
        int x = static_cast<int>(std::floor(u * w)) % w;
        if (x < 0) x += w;
        const int y = std::clamp(static_cast<int>(v * h), 0, h - 1);
        return px[static_cast<size_t>(y) * w + x];
    }
};

bool load(const char* file, Picture& pic) {
    int n = 0;
    unsigned char* data = stbi_load(file, &pic.w, &pic.h, &n, 4);
    if (!data) return false;
    pic.px.resize(static_cast<size_t>(pic.w) * pic.h);
    for (size_t i = 0; i < pic.px.size(); ++i)
        pic.px[i] = glm::vec4(data[4 * i], data[4 * i + 1], data[4 * i + 2], data[4 * i + 3]) / 255.f;
    stbi_image_free(data);
    return true;
}

int sheet(const char* out, int count, char** files) {
    std::vector<Picture> pics(count);
    int w = 0, h = 0;
    for (int i = 0; i < count; ++i) {
        if (!load(files[i], pics[i])) return std::cerr << "artkit_preview: cannot read " << files[i] << "\n", 1;
        w += pics[i].w + 8;
        h = std::max(h, pics[i].h);
    }
    artkit::Image img(w, h);
    int ox = 0;
    for (const auto& p : pics) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < p.w + 8 && ox + x < w; ++x) {
                const float check = ((x / 8 + y / 8) % 2) ? 0.16f : 0.1f;
                glm::vec4 bg(check, check, check + 0.03f, 1);
                if (x < p.w && y < p.h) {
                    const glm::vec4 c = p.px[static_cast<size_t>(y) * p.w + x];
                    bg = glm::vec4(glm::vec3(c) * c.a + glm::vec3(bg) * (1 - c.a), 1);
                }
                img.at(ox + x, y) = bg;
            }
        ox += p.w + 8;
    }
    std::string error;
    return artkit::savePng(out, img, false, error) ? 0 : (std::cerr << error << "\n", 1);
}

// Two views of the globe (longitude 0 and 180 facing), lit from the upper left.
int globe(const char* out, const char* mapFile, const char* cloudFile) {
    Picture map, clouds;
    if (!load(mapFile, map)) return std::cerr << "artkit_preview: cannot read " << mapFile << "\n", 1;
    const bool haveClouds = cloudFile && load(cloudFile, clouds);
    const int size = 400;
    artkit::Image img(2 * size, size, {0.02f, 0.02f, 0.03f, 1});
    const glm::vec3 light = glm::normalize(glm::vec3(-0.5f, 0.4f, -0.75f));
    for (int view = 0; view < 2; ++view)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float sx = (x + 0.5f) / size * 2.2f - 1.1f, sy = 1.1f - (y + 0.5f) / size * 2.2f;
                const float r2 = sx * sx + sy * sy;
                if (r2 > 1) continue;
                // Viewer on -Z looking at +Z (longitude 0), or from +Z for the far side.
                glm::vec3 p = view == 0 ? glm::vec3(sx, sy, -std::sqrt(1 - r2)) : glm::vec3(-sx, sy, std::sqrt(1 - r2));
                const float lat = std::asin(std::clamp(p.y, -1.f, 1.f));
                float lon = std::atan2(p.x, -p.z);
                if (lon < 0) lon += 6.2831853f;
                const float u = lon / 6.2831853f, v = 0.5f - lat / 3.14159265f;
                glm::vec3 c = map.sample(u, v);
                if (haveClouds) {
                    const glm::vec4 cl = clouds.sample(u, v);
                    c = c * (1 - cl.a) + glm::vec3(cl) * cl.a;
                }
                const glm::vec3 l = view == 0 ? light : glm::vec3(-light.x, light.y, -light.z);
                const float shade = 0.12f + 0.88f * std::max(0.f, glm::dot(p, l));
                img.at(view * size + x, y) = glm::vec4(c * shade, 1);
            }
    std::string error;
    return artkit::savePng(out, img, false, error) ? 0 : (std::cerr << error << "\n", 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--sheet") return sheet(argv[2], argc - 3, argv + 3);
    if (argc >= 4 && std::string(argv[1]) == "--globe") return globe(argv[2], argv[3], argc > 4 ? argv[4] : nullptr);
    if (argc < 3) {
        std::cerr << "usage: artkit_preview <out.png> <model.obj>...\n";
        return 2;
    }
    const int rows = argc - 2;
    artkit::Image img(3 * kPanel, rows * kPanel, {0.08f, 0.09f, 0.12f, 1});
    for (int r = 0; r < rows; ++r) {
        artkit::ObjMesh mesh;
        std::string error;
        if (!artkit::readObj(argv[2 + r], mesh, error)) {
            std::cerr << "artkit_preview: " << error << "\n";
            return 1;
        }
        render(img, r, mesh);
    }
    std::string error;
    if (!artkit::savePng(argv[1], img, false, error)) {
        std::cerr << "artkit_preview: " << error << "\n";
        return 1;
    }
    return 0;
}
