/*
 * Adds colour to single pixels of a float picture, and converts the picture to packed 8-bit rows
 * for stb's PNG writer.
 */
#include "Image.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace artkit {

void Image::addWrapped(int x, int y, glm::vec4 c) {
    if (y < 0 || y >= height) return;
    // `%` keeps the sign of x, hence the second step: with width 100, -1 stays -1 and then becomes
    // 99.
    x %= width;
    if (x < 0) x += width;
    at(x, y) += c;
}

bool savePng(const std::filesystem::path& file, const Image& img, bool alpha, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const int comp = alpha ? 4 : 3;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(img.width) * img.height * comp);
    // Halves round away from zero: 0.5 × 255 = 127.5 is stored as 128.
    for (size_t i = 0; i < img.px.size(); ++i)
        for (int c = 0; c < comp; ++c)
            bytes[i * comp + c] = static_cast<std::uint8_t>(std::lround(std::clamp(img.px[i][c], 0.0f, 1.0f) * 255.0f));
    if (!stbi_write_png(file.string().c_str(), img.width, img.height, comp, bytes.data(), img.width * comp))
        return error = "cannot write " + file.string(), false;
    return true;
}

}  // namespace artkit
