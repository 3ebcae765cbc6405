#pragma once
// Glyphs for the UI's text: a TrueType font rasterised on demand, at the pixel size the text is
// drawn at, into one atlas texture that both faces share (white with alpha; the label's colour
// tints it), so that regular and bold text go out in the same draws.
// Fonts are DejaVu Sans and DejaVu Sans Bold, found in the content folder's "fonts" or the
// system's font folder.
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kz {

struct Glyph {
    float advance = 0;       // pixels to the next glyph's origin
    int width = 0, height = 0;
    int left = 0, top = 0;   // bitmap offset from the pen: right and up
    Vec4 uv{0, 0, 0, 0};     // in the atlas (uMin, vMin, uMax, vMax)
};

class Font {
public:
    // The regular or bold face; null (with one error logged) when no font file can be read.
    static Font* get(bool bold);

    ~Font();
    Glyph glyph(char32_t codepoint, int pixelSize);
    float lineHeight(int pixelSize);
    float ascender(int pixelSize);
    // Uploads glyphs added since the last call and returns the atlas.
    const TextureRef& atlas();

private:
    Font() = default;
    struct Face;
    bool open(const std::string& file, std::string& error);
    void clearAtlas();

    struct Atlas {
        // By face, pixel size and letter, sorted by key; its room is taken once, so that a glyph
        // drawn for the first time during play asks nothing of the heap.
        std::vector<std::pair<std::uint64_t, Glyph>> glyphs;
        std::vector<std::uint8_t> pixels;       // RGBA, rows bottom-up
        int penX = 1, penY = 1, rowHeight = 0;
        bool dirty = true;
        TextureRef texture;
    };
    static Atlas& sharedAtlas();

    std::unique_ptr<Face> face_;
    std::uint64_t faceKey_ = 0;  // sets this face's glyphs apart in the shared atlas
};

}  // namespace kz
