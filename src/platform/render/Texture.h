#pragma once
// Images for materials and the overlay: RGBA8 pixels kept in memory (headless runs keep them
// too, so sizes and pixels read the same), row 0 at the bottom (texture coordinate v = 0).
// PNG (and the other formats stb_image reads) come from the content folder.
#include "platform/core/Reflection.h"
#include "platform/render/NamedEnum.h"
#include "platform/render/RenderAsset.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

enum class TextureFilter { Point, Bilinear };
enum class TextureWrap { Repeat, Clamp };

class Texture : public RenderAsset {
public:
    // A texture of w × h pixels, RGBA8, rows bottom-up; a pixel list of the wrong size is refused.
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                               std::string name, std::string& error);
    // Decodes an image file's bytes (PNG, JPEG, TGA, BMP).
    static std::shared_ptr<Texture> decode(std::span<const std::uint8_t> bytes, std::string name, std::string& error);
    static std::shared_ptr<Texture> loadFile(const std::filesystem::path& file, std::string& error);

    const std::string& name() const { return name_; }
    // The content path it was loaded from ("" for textures made in code).
    const std::string& assetPath() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Replaces the pixels (same rules as fromPixels); false leaves the texture as it was.
    bool setPixels(int width, int height, std::vector<std::uint8_t> rgba, std::string& error);
    // Writes new pixels of the same size over the old ones in place (no new pixel list): for a
    // texture that changes now and then, such as the font atlas. False if the size differs.
    bool overwritePixels(std::span<const std::uint8_t> rgba);
    Color pixel(int x, int y) const;

    TextureFilter filter = TextureFilter::Bilinear;
    TextureWrap wrap = TextureWrap::Repeat;

private:
    friend std::shared_ptr<Texture> readTextureAsset(std::string_view, std::string&);
    std::string name_, path_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

using TextureRef = std::shared_ptr<Texture>;

// A texture from the content folder by relative path, loaded once and shared.
TextureRef textureAsset(std::string_view contentPath, std::string& error);
// The pieces of textureAsset, for loads that decode off the main thread: reading and decoding
// a content texture without the cache (any thread), and the cache itself (main thread; a
// texture is adopted only when the cache does not hold its path yet).
TextureRef readTextureAsset(std::string_view contentPath, std::string& error);
bool isTextureAssetCached(std::string_view contentPath);
void adoptTextureAsset(TextureRef texture);

// Writes RGBA8 pixels (rows bottom-up, as GL reads them) to a PNG file.
bool writePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgbaBottomUp,
              std::string& error);

template <>
struct FieldTraits<TextureRef> {
    static const char* kind() { return "texture"; }
    static bool fromJson(TextureRef& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(const TextureRef& v);
    static void copy(TextureRef& d, const TextureRef& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(TextureRef);

}  // namespace kz
