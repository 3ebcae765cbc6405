/*
 * Rasterises letters with FreeType the first time they are asked for and packs them into one atlas
 * kept in memory. get() opens each face once; glyph() looks a letter up by a combined key and, on
 * a miss, renders it, copies its coverage into the pixels and marks the atlas dirty. atlas() then
 * uploads the pixels if anything changed, so it must be called after the glyphs to be drawn were
 * requested. Pixels, pen position and glyph list are shared by both faces.
 */
#include "platform/ui/Font.h"

#include "platform/core/Log.h"
#include "platform/data/ContentDir.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>

namespace kz {

namespace {
constexpr int kAtlas = 1024;
constexpr size_t kGlyphRoom = 2048;  // room for the glyphs the game's text uses; past it the list grows

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) log::error("The font rasteriser could not start");
        return l;
    }();
    return lib;
}

std::string findFontFile(bool bold) {
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    namespace fs = std::filesystem;
    std::error_code ec;
    // The first folder that has the file wins, content before system; the error-code overload
    // makes an unreadable folder count as a miss instead of throwing.
    for (const fs::path& dir : {contentDir() / "fonts", contentDir().parent_path() / "content-extra" / "fonts",
                                fs::path("/usr/share/fonts/truetype/dejavu")})
        if (fs::is_regular_file(dir / name, ec)) return (dir / name).string();
    return {};
}
}  // namespace

struct Font::Face {
    FT_Face face = nullptr;
    int size = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

Font::~Font() = default;

Font* Font::get(bool bold) {
    static std::unique_ptr<Font> fonts[2];
    static bool tried[2] = {false, false};
    const int i = bold ? 1 : 0;
    if (!tried[i]) {
        // Set before the attempt, so a failed face stays null and is neither retried nor logged
        // again on later calls.
        tried[i] = true;
        const std::string file = findFontFile(bold);
        auto f = std::unique_ptr<Font>(new Font());
        // Bit 62 marks bold, above the pixel size (from bit 32) and the code point (low 32 bits),
        // so the three parts of a key cannot overlap.
        f->faceKey_ = static_cast<std::uint64_t>(i) << 62;
        std::string error;
        if (file.empty()) error = "no font file (DejaVu Sans) in the content folder or the system";
        if (!error.empty() || !f->open(file, error)) log::error("Text cannot be drawn: {}", error);
        else fonts[i] = std::move(f);
    }
    return fonts[i].get();
}

bool Font::open(const std::string& file, std::string& error) {
    FT_Library lib = library();
    if (!lib) return error = "no rasteriser", false;
    face_ = std::make_unique<Face>();
    if (FT_New_Face(lib, file.c_str(), 0, &face_->face) != 0) {
        face_.reset();
        error = "cannot read the font " + file;
        return false;
    }
    // Only the first face to open prepares the atlas; clearing it again for the second would drop
    // glyphs already cached.
    if (sharedAtlas().pixels.empty()) clearAtlas();
    return true;
}

Font::Atlas& Font::sharedAtlas() {
    static Atlas a;
    return a;
}

void Font::clearAtlas() {
    Atlas& a = sharedAtlas();
    a.pixels.assign(static_cast<size_t>(kAtlas) * kAtlas * 4, 0);
    // Colour stays white for good; glyph() writes alpha only.
    for (size_t i = 0; i < a.pixels.size(); i += 4) a.pixels[i] = a.pixels[i + 1] = a.pixels[i + 2] = 255;
    a.glyphs.clear();
    a.glyphs.reserve(kGlyphRoom);
    a.penX = a.penY = 1;
    a.rowHeight = 0;
    a.dirty = true;
}

Glyph Font::glyph(char32_t cp, int px) {
    static const Glyph none;
    // The bound applies before the key is built, so sizes 300 and 256 share one cache entry.
    px = std::clamp(px, 1, 256);
    Atlas& a = sharedAtlas();
    const std::uint64_t key = faceKey_ | (static_cast<std::uint64_t>(px) << 32) | cp;
    auto byKey = [](const std::pair<std::uint64_t, Glyph>& e, std::uint64_t k) { return e.first < k; };
    if (auto it = std::lower_bound(a.glyphs.begin(), a.glyphs.end(), key, byKey); it != a.glyphs.end() && it->first == key)
        return it->second;
    if (!face_) return none;
    FT_Face f = face_->face;
    // FreeType keeps one current size per face, so it is switched only when the request differs
    // from the last one.
    if (face_->size != px) {
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px));
        face_->size = px;
    }
    FT_UInt index = FT_Get_Char_Index(f, cp);
    // The test against '?' ends the recursion: a font without even that letter draws its own
    // missing-glyph shape.
    if (index == 0 && cp != '?') return glyph('?', px);  // a letter the font lacks
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER) != 0) return none;
    const FT_Bitmap& bm = f->glyph->bitmap;
    Glyph g;
    // FreeType gives advances in 1/64 pixel: 640 means 10 pixels.
    g.advance = static_cast<float>(f->glyph->advance.x) / 64.f;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    // A blank such as the space takes no atlas room but is still cached for its advance.
    if (g.width > 0 && g.height > 0) {
        // Glyphs fill rows from left to right with a one-pixel gap, which keeps texture filtering
        // from picking up a neighbour. At penX 1000 a glyph 30 wide would need 1031 of 1024
        // pixels, so a new row begins below the tallest glyph of this one.
        if (a.penX + g.width + 1 > kAtlas) {
            a.penX = 1;
            a.penY += a.rowHeight + 1;
            a.rowHeight = 0;
        }
        if (a.penY + g.height + 1 > kAtlas) {
            // Full: start over; the glyphs of this frame are made again as they are asked for.
            clearAtlas();
            return glyph(cp, px);
        }
        // The atlas is stored bottom-up; glyph rows come top-down.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                // With penY 1, the top line of a glyph lands in stored row 1022; one 10 high
                // occupies rows 1013 to 1022, hence v from 1013/1024 to 1023/1024 below.
                const int ay = kAtlas - 1 - (a.penY + y);
                a.pixels[(static_cast<size_t>(ay) * kAtlas + a.penX + x) * 4 + 3] =
                    bm.buffer[static_cast<size_t>(y) * static_cast<size_t>(bm.pitch) + static_cast<size_t>(x)];
            }
        const float inv = 1.f / kAtlas;
        g.uv = {static_cast<float>(a.penX) * inv, static_cast<float>(kAtlas - a.penY - g.height) * inv,
                static_cast<float>(a.penX + g.width) * inv, static_cast<float>(kAtlas - a.penY) * inv};
        a.penX += g.width + 1;
        a.rowHeight = std::max(a.rowHeight, g.height);
        a.dirty = true;
    }
    // Inserted at its sorted place, since the lookup above is a binary search.
    a.glyphs.insert(std::lower_bound(a.glyphs.begin(), a.glyphs.end(), key, byKey), {key, g});
    return g;
}

float Font::lineHeight(int px) {
    if (!face_) return static_cast<float>(px);
    FT_Face f = face_->face;
    // Font units scale by pixel size over the em: a height of 2400 in a 2000-unit em gives 38.4 at
    // 32 pixels.
    return static_cast<float>(f->height) / static_cast<float>(f->units_per_EM) * static_cast<float>(px);
}

float Font::ascender(int px) {
    if (!face_) return static_cast<float>(px);
    FT_Face f = face_->face;
    return static_cast<float>(f->ascender) / static_cast<float>(f->units_per_EM) * static_cast<float>(px);
}

const TextureRef& Font::atlas() {
    Atlas& a = sharedAtlas();
    // All glyphs added since the last upload go out together; an unchanged atlas costs nothing.
    if (a.dirty) {
        std::string error;
        if (!a.texture) a.texture = Texture::fromPixels(kAtlas, kAtlas, a.pixels, "font atlas", error);
        else if (!a.texture->overwritePixels(a.pixels)) a.texture->setPixels(kAtlas, kAtlas, a.pixels, error);
        a.dirty = false;
    }
    return a.texture;
}

}  // namespace kz
