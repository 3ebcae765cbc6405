#pragma once
// Lays out a label's text in its rectangle: UTF-8 decoding, rich-text tags (<b>, <i>,
// <color=#RRGGBB[AA]> or a colour name, <size=N>, each with its closing tag), line breaks,
// word wrap at the rectangle's width and the nine alignments. The result is one quad per
// visible glyph in screen pixels (origin bottom-left); drawing them is the UI system's job.
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

struct GlyphQuad {
    UiRect rect;  // screen pixels
    Vec4 uv;
    Color color;
    bool bold = false;
};

struct TextRun {
    std::u32string text;
    Color color;
    float size = 14;  // canvas units
    bool bold = false;
};

// Splits text into runs by its tags; without markup the whole text is one run. Unknown or
// broken tags stay as written text.
std::vector<TextRun> parseRichText(std::string_view utf8, bool markup, const Color& color, float size);
// The same into runs the caller keeps, for text drawn every frame: returns how many runs the text
// has (the first ones of runs); the rest are kept as room, their strings' too, so that the same
// kind of text again needs nothing from the heap.
size_t parseRichText(std::string_view utf8, bool markup, const Color& color, float size, std::vector<TextRun>& runs);

// Decodes UTF-8; a byte that starts no valid sequence reads as U+FFFD.
std::u32string decodeUtf8(std::string_view s);
// The same into out (its room kept).
void decodeUtf8(std::string_view s, std::u32string& out);

// Quads for the runs inside rect (screen pixels) at scale pixels per canvas unit. Its working
// lists are kept from call to call.
void layoutText(std::span<const TextRun> runs, const UiRect& rect, float scale, TextAlignment alignment,
                std::vector<GlyphQuad>& out);

}  // namespace kz
