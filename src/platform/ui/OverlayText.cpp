/*
 * Lays a label out with the UI's text code, which has y pointing up, and paints its glyphs through
 * the overlay, which has y pointing down, so y is flipped on the way in and again for each quad.
 */
#include "platform/ui/OverlayText.h"

#include "platform/input/Input.h"
#include "platform/render/Overlay.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

#include <vector>

namespace kz {

void drawOverlayLabel(const Vec4& rect, std::string_view text, float pixelSize, const Color& color,
                      TextAlignment alignment, bool markup) {
    if (!OverlayPainter::active() || text.empty()) return;
    const float screenH = static_cast<float>(Screen::height());
    // On a screen 1080 high, a label at y 100 and height 50 gets its bottom edge at 930.
    const UiRect box{rect.x, screenH - (rect.y + rect.w), rect.z, rect.w};
    // Kept from call to call: overlay labels are drawn every frame.
    static std::vector<TextRun> runs;
    // Being static, these buffers are shared by all calls, so calls must not overlap.
    static std::vector<GlyphQuad> quads;
    const size_t n = parseRichText(text, markup, color, pixelSize, runs);
    // Only the first n runs belong to this text.
    layoutText(std::span<const TextRun>(runs.data(), n), box, 1, alignment, quads);
    Font* regular = Font::get(false);
    Font* bold = Font::get(true);
    for (const GlyphQuad& q : quads) {
        // Bold falls back to the regular face; with neither, the glyph is skipped.
        Font* f = q.bold && bold ? bold : regular;
        if (!f) continue;
        OverlayPainter::drawTexture({q.rect.x, screenH - (q.rect.y + q.rect.h), q.rect.w, q.rect.h}, f->atlas().get(),
                                    q.color, q.uv);
    }
}

}  // namespace kz
