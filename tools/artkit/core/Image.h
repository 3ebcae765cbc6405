#pragma once
// A float RGBA picture (top row first, as PNG files store it) and its PNG writer.
#include <glm/vec4.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace artkit {

struct Image {
    int width = 0, height = 0;
    std::vector<glm::vec4> px;

    Image() = default;
    Image(int w, int h, glm::vec4 fill = glm::vec4(0)) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}
    glm::vec4& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
    const glm::vec4& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    // Adds `c` to the pixel, wrapping in x (maps that go round) and dropping rows outside.
    void addWrapped(int x, int y, glm::vec4 c);
};

// Writes 8-bit RGBA, or RGB when `alpha` is false; each channel is clamped to 0..1 and rounded.
bool savePng(const std::filesystem::path& file, const Image& img, bool alpha, std::string& error);

}  // namespace artkit
