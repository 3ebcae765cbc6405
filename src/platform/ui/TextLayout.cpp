/*
 * Turns a label's UTF-8 text into positioned glyph quads in two stages. Parsing decodes the bytes
 * and splits them into runs of one style; layout places each run's glyphs on lines, wraps at the
 * rectangle's width, and then aligns the finished lines. Alignment has to come last because it
 * needs each line's final width and the block's total height. Both stages keep thread-local
 * working lists, so the contents of those lists are valid only within one call.
 */
#include "platform/ui/TextLayout.h"

#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>

namespace kz {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    decodeUtf8(s, out);
    return out;
}

void decodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    // A code point takes at least one byte, so the byte count is always enough room.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length; 0 marks a stray continuation byte or an
        // impossible lead. For E2 82 AC the length is 3, and the payload bits 2, 02 and 2C combine
        // to U+20AC.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // Checked before the loop, so a sequence cut off at the end is never read past.
        bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms and surrogates are not text.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp < 0xE000)))
            ok = false;
        // Only one byte is skipped, so decoding resumes at the very next one: C3 41 yields U+FFFD
        // and then "A".
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<size_t>(len);
    }
}

namespace {

bool parseColor(std::u32string_view v, Color& out) {
    static const struct {
        const char32_t* name;
        Color c;
    } named[] = {{U"white", {1, 1, 1, 1}},     {U"black", {0, 0, 0, 1}},   {U"red", {1, 0, 0, 1}},
                 {U"green", {0, 0.5f, 0, 1}}, {U"blue", {0, 0, 1, 1}},    {U"yellow", {1, 0.92f, 0.016f, 1}},
                 {U"orange", {1, 0.65f, 0, 1}}, {U"cyan", {0, 1, 1, 1}}, {U"grey", {0.5f, 0.5f, 0.5f, 1}}};
    for (const auto& n : named)
        if (v == n.name) return out = n.c, true;
    // Leaves room for # with six or eight digits.
    if (v.size() != 7 && v.size() != 9) return false;
    std::string ascii;
    for (char32_t c : v) {
        // Refused before the cast, which would otherwise cut a wide character down to an unrelated
        // byte.
        if (c >= 0x80) return false;
        ascii += static_cast<char>(c);
    }
    return parseHexColor(ascii, out);
}

}  // namespace

std::vector<TextRun> parseRichText(std::string_view utf8, bool markup, const Color& color, float size) {
    std::vector<TextRun> runs;
    runs.resize(parseRichText(utf8, markup, color, size, runs));
    return runs;
}

// Text gathers in pending under the current style, and a tag that changes the style first flushes
// it as a run. "a<b>c</b>d" gives three runs: a, bold c, and d.
size_t parseRichText(std::string_view utf8, bool markup, const Color& color, float size, std::vector<TextRun>& runs) {
    struct Style {
        Color color;
        float size;
        bool bold;
    };
    // Working room kept from call to call (text is laid out on the main thread every frame).
    thread_local std::u32string text, pending;
    thread_local std::vector<Style> colors, sizes;
    decodeUtf8(utf8, text);
    // The bottom entry is never popped. The size() > 1 tests rely on it, so a closing tag without
    // an opening one stays as written text.
    colors.assign(1, {color, size, false});
    sizes.assign(1, {color, size, false});
    pending.clear();
    size_t used = 0;
    int bold = 0;
    Color curColor = color;
    float curSize = size;
    // Uses the style in force now, so it must run before the style changes. Empty text makes no
    // run, so adjacent tags leave no gaps.
    auto flush = [&] {
        if (pending.empty()) return;
        if (used == runs.size()) runs.emplace_back();
        TextRun& r = runs[used++];
        r.text.assign(pending);
        r.color = curColor;
        r.size = curSize;
        r.bold = bold > 0;
        pending.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (markup && text[i] == U'<') {
            const size_t close = text.find(U'>', i);
            if (close != std::u32string::npos) {
                std::u32string_view tag(text.data() + i + 1, close - i - 1);
                bool handled = true;
                Color c;
                // Bold is a depth, not a flag: in <b><b>x</b>y</b> the y is still bold.
                if (tag == U"b") { flush(); ++bold; }
                else if (tag == U"/b") { flush(); bold = std::max(0, bold - 1); }
                else if (tag == U"i" || tag == U"/i") { /* drawn upright */ }
                else if (tag.starts_with(U"color=") && parseColor(tag.substr(6), c)) {
                    flush();
                    // The stack holds the colour to return to, not the new one. Red inside white
                    // pushes white, and the closing tag restores it.
                    colors.push_back({curColor, curSize, false});
                    curColor = c;
                } else if (tag == U"/color" && colors.size() > 1) {
                    flush();
                    curColor = colors.back().color;
                    colors.pop_back();
                } else if (tag.starts_with(U"size=")) {
                    float v = 0;
                    bool digits = tag.size() > 5;
                    // Digits only: "size=24" builds 2 and then 24, while "size=50%" or an empty
                    // size is left in the text.
                    for (size_t k = 5; k < tag.size(); ++k) {
                        if (tag[k] < U'0' || tag[k] > U'9') digits = false;
                        else v = v * 10 + static_cast<float>(tag[k] - U'0');
                    }
                    if (digits && v > 0 && v <= 500) {
                        flush();
                        sizes.push_back({curColor, curSize, false});
                        curSize = v;
                    } else {
                        handled = false;
                    }
                } else if (tag == U"/size" && sizes.size() > 1) {
                    flush();
                    curSize = sizes.back().size;
                    sizes.pop_back();
                } else {
                    handled = false;
                }
                if (handled) {
                    // Jumps to the closing bracket, and the loop's increment steps past it. An
                    // unhandled tag adds only its "<" and scanning goes on inside it, so "<x<b>"
                    // shows "<x" and still turns bold on.
                    i = close;
                    continue;
                }
            }
        }
        pending += text[i];
    }
    flush();
    return used;
}

namespace {
struct Placed {
    char32_t cp;
    float x;  // pen position within the line, pixels
    int px;
    Color color;
    bool bold;
    Glyph g;
};
// Glyph positions are relative to the line's start, so a line can be aligned later without
// touching them.
struct Line {
    std::vector<Placed> glyphs;
    float width = 0;
    float height = 0;  // tallest size on the line, pixels
    float ascent = 0;
};
}  // namespace

void layoutText(std::span<const TextRun> runs, const UiRect& rect, float scale, TextAlignment alignment,
                std::vector<GlyphQuad>& out) {
    out.clear();
    // Lines past `count` are room kept from earlier calls (their glyph lists too).
    thread_local std::vector<Line> room;
    thread_local std::vector<Placed> carry;
    size_t count = 0;
    // Growing room can move every Line, so pointers and references to lines are invalid after this
    // call.
    auto newLine = [&] {
        if (count == room.size()) room.emplace_back();
        Line& l = room[count++];
        l.glyphs.clear();
        l.width = l.height = l.ascent = 0;
    };
    newLine();
    auto last = [&]() -> Line& { return room[count - 1]; };
    for (const TextRun& run : runs) {
        // Rounded to whole pixels and kept at 1 or more: size 13 at scale 1.5 is 19.5, which
        // becomes 20.
        const int px = std::max(1, static_cast<int>(std::lround(run.size * scale)));
        Font* font = Font::get(run.bold);
        // Without a font the whole layout ends with out empty, even if earlier runs were already
        // placed.
        if (!font) return;
        for (char32_t cp : run.text) {
            Line* line = &last();
            // Measured before the newline test, so a blank line still gets the height of its run's
            // font.
            line->height = std::max(line->height, font->lineHeight(px));
            line->ascent = std::max(line->ascent, font->ascender(px));
            if (cp == U'\n') {
                newLine();
                continue;
            }
            Glyph g = font->glyph(cp, px);
            // A space never wraps; it hangs past the edge. The width > 0 test lets a glyph wider
            // than the rectangle stand alone on its line.
            if (line->width + g.advance > rect.w && line->width > 0 && cp != U' ') {
                // Wrap: move the last word to a new line when there is a space to break at.
                size_t breakAt = line->glyphs.size();
                while (breakAt > 0 && line->glyphs[breakAt - 1].cp != U' ') --breakAt;
                carry.clear();
                // When "e" overflows after "ab cd", breakAt is 3: "cd" is carried, the old line is
                // trimmed to "ab", and the new one becomes "cde". With no space breakAt is 0, so
                // the word is split before the new glyph.
                if (breakAt > 0) carry.assign(line->glyphs.begin() + static_cast<long>(breakAt), line->glyphs.end());
                if (breakAt > 0) {
                    line->glyphs.resize(breakAt);
                    while (!line->glyphs.empty() && line->glyphs.back().cp == U' ') line->glyphs.pop_back();
                    // Recomputed without the trailing spaces, which would otherwise push centred
                    // and right-aligned lines to the left.
                    line->width = line->glyphs.empty() ? 0 : line->glyphs.back().x + line->glyphs.back().g.advance;
                }
                // Copied before newLine can move the old line. The carried glyphs may be taller
                // than the current run, so the new line starts with the old measures.
                const float h = line->height, a = line->ascent;
                newLine();
                line = &last();
                line->height = h;
                line->ascent = a;
                // Moves the carried word to the line's start: glyphs at 30 and 40 land at 0 and
                // 10.
                const float shift = carry.empty() ? 0 : carry.front().x;
                for (Placed& p : carry) {
                    p.x -= shift;
                    line->glyphs.push_back(p);
                }
                line->width = line->glyphs.empty() ? 0 : line->glyphs.back().x + line->glyphs.back().g.advance;
            }
            // The count test spares only the first line, so spaces right after a newline are
            // dropped too, while those that open the text stay.
            if (cp == U' ' && line->glyphs.empty() && count > 1) continue;  // no leading space after a wrap
            line->glyphs.push_back({cp, line->width, px, run.color, run.bold, g});
            line->width += g.advance;
        }
    }
    float total = 0;
    for (size_t i = 0; i < count; ++i) total += room[i].height;
    // Relies on the enum listing three columns per row: MiddleRight is 5, so column 2 and row 1.
    // As y grows upward, a rectangle at y = 100 with height 50 and 30 of text has its top at 150,
    // 140 or 130 for upper, middle and lower.
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    // y of the top of the text block.
    float top = row == 0 ? rect.y + rect.h : row == 1 ? rect.y + (rect.h + total) * 0.5f : rect.y + total;
    for (size_t i = 0; i < count; ++i) {
        const Line& l = room[i];
        const float baseline = top - l.ascent;
        const float x0 = col == 0 ? rect.x : col == 1 ? rect.x + (rect.w - l.width) * 0.5f : rect.x + rect.w - l.width;
        for (const Placed& p : l.glyphs) {
            // Glyphs without a bitmap, such as spaces, have already advanced the pen and need no
            // quad.
            if (p.g.width == 0 || p.g.height == 0) continue;
            GlyphQuad q;
            // Snapped to whole pixels. A glyph with top 10 and height 12 has its lower edge 2
            // pixels below the baseline.
            q.rect = {std::round(x0 + p.x + static_cast<float>(p.g.left)),
                      std::round(baseline + static_cast<float>(p.g.top - p.g.height)), static_cast<float>(p.g.width),
                      static_cast<float>(p.g.height)};
            q.uv = p.g.uv;
            q.color = p.color;
            q.bold = p.bold;
            out.push_back(q);
        }
        top -= l.height;
    }
}

}  // namespace kz
