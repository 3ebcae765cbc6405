/*
 * Turns image bytes into bottom-up RGBA8 textures, shares those loaded by content path through one
 * map, and writes pixels out as PNG. Decoding ends in fromPixels() and setPixels(), where the size
 * rules are checked. textureAsset() looks in the map before it reads, while a background load
 * calls readTextureAsset() and later hands the result to adoptTextureAsset(). The map has no lock,
 * so its functions belong on one thread.
 */
#include "platform/render/Texture.h"

#include "platform/core/FieldTraits.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/DataFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <map>

namespace kz {

namespace {
// The largest texture allowed, 16384 by 16384 at 4 bytes a pixel, takes 1 GiB.
constexpr int kMaxSide = 16384;

// The map holds a shared reference and nothing here erases entries, so a cached texture stays
// until the program ends. The transparent comparison lets find() take a string_view without
// building a string.
std::map<std::string, TextureRef, std::less<>>& cache() {
    static std::map<std::string, TextureRef, std::less<>> c;
    return c;
}
}  // namespace

std::shared_ptr<Texture> Texture::fromPixels(int w, int h, std::vector<std::uint8_t> rgba, std::string name,
                                             std::string& error) {
    auto t = std::make_shared<Texture>();
    t->name_ = std::move(name);
    if (!t->setPixels(w, h, std::move(rgba), error)) return nullptr;
    return t;
}

bool Texture::setPixels(int w, int h, std::vector<std::uint8_t> rgba, std::string& error) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "texture size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range";
        return false;
    }
    // A 2 x 2 texture needs exactly 16 bytes. Both checks come before the first assignment, so a
    // refusal leaves the old size and pixels in place.
    if (rgba.size() != static_cast<size_t>(w) * h * 4) {
        error = "texture pixels: expected " + std::to_string(static_cast<size_t>(w) * h * 4) + " bytes, got " +
                std::to_string(rgba.size());
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(rgba);
    markChanged();
    return true;
}

bool Texture::overwritePixels(std::span<const std::uint8_t> rgba) {
    if (rgba.size() != pixels_.size()) return false;
    std::copy(rgba.begin(), rgba.end(), pixels_.begin());
    // The id and size stay the same, so the version is the only sign that the pixels differ.
    markChanged();
    return true;
}

Color Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Four bytes a pixel, row after row: in a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 +
    // 1) * 4 = 36.
    const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

std::shared_ptr<Texture> Texture::decode(std::span<const std::uint8_t> bytes, std::string name, std::string& error) {
    // The 1 GiB limit also keeps the length within the int that stb_image takes.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(1) << 30) {
        error = name + ": not an image (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels, so the data is RGBA even for a grey or RGB file. n
    // receives the file's own channel count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        error = name + ": cannot decode image (" + std::string(stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
        return nullptr;
    }
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    // Files store the top row first; textures keep the bottom row first (v = 0 at the bottom).
    const size_t row = static_cast<size_t>(w) * 4;
    // With three rows, row 0 is copied from file row 2, row 1 from 1 and row 2 from 0.
    for (int y = 0; y < h; ++y) std::memcpy(&px[y * row], data + (h - 1 - y) * row, row);
    stbi_image_free(data);
    return fromPixels(w, h, std::move(px), std::move(name), error);
}

std::shared_ptr<Texture> Texture::loadFile(const std::filesystem::path& file, std::string& error) {
    std::string bytes, why;
    if (!readDataFile(file, bytes, why)) {
        error = "cannot open texture " + file.string() + ": " + why;
        return nullptr;
    }
    return decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, file.filename().string(), error);
}

TextureRef readTextureAsset(std::string_view path, std::string& error) {
    std::string bytes;
    auto where = locateAsset(path, error);
    if (!where || !readAsset(*where, bytes, error)) return nullptr;
    auto t = Texture::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                             where->file.filename().string(), error);
    if (!t) return nullptr;
    // The path is what adoptTextureAsset() uses as the key and what toJson() writes.
    t->path_ = std::string(path);
    return t;
}

bool isTextureAssetCached(std::string_view path) { return cache().find(path) != cache().end(); }

void adoptTextureAsset(TextureRef texture) {
    // emplace() leaves an existing entry alone, so a texture already shared is not replaced by a
    // second decode of the same path.
    if (texture && !texture->assetPath().empty()) cache().emplace(texture->assetPath(), std::move(texture));
}

TextureRef textureAsset(std::string_view path, std::string& error) {
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    auto t = readTextureAsset(path, error);
    // A failed load is not cached, so the next request tries the file again.
    if (!t) return nullptr;
    cache().emplace(std::string(path), t);
    return t;
}

bool writePng(const std::filesystem::path& file, int w, int h, std::span<const std::uint8_t> rgba, std::string& error) {
    // The buffer may be larger than the image; only the first w * h * 4 bytes are written.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) {
        error = "screenshot: no pixels to write";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const size_t stride = static_cast<size_t>(w) * 4;
    // Last row first, so the file reads top-down.
    std::vector<std::uint8_t> flipped(stride * h);
    for (int y = 0; y < h; ++y) std::memcpy(&flipped[y * stride], rgba.data() + (h - 1 - y) * stride, stride);
    if (!stbi_write_png(file.string().c_str(), w, h, 4, flipped.data(), static_cast<int>(stride))) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

KZ_FIELD_TYPE_FROM_TRAITS(TextureRef)

bool FieldTraits<TextureRef>::fromJson(TextureRef& v, const Json& j, LoadContext&, std::string& e) {
    if (j.is_null()) {
        v.reset();
        return true;
    }
    if (!j.is_string()) return fieldio::fail(e, "a texture path", j);
    auto t = textureAsset(j.get<std::string>(), e);
    if (!t) return false;
    // Assigned only after a successful load, so a bad path leaves the field with its earlier
    // texture.
    v = t;
    return true;
}

Json FieldTraits<TextureRef>::toJson(const TextureRef& v) {
    if (!v) return nullptr;
    if (!v->assetPath().empty()) return v->assetPath();
    return v->name();
}

}  // namespace kz
