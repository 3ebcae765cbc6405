// Text: UTF-8, rich-text tags, wrapping and alignment.
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

using namespace kz;

// Results are compared as UTF-32, one element per code point, with U+FFFD for what cannot be
// decoded.
TEST(TextLayout, DecodesUtf8AndReplacesBrokenBytes) {
    EXPECT_EQ(decodeUtf8("Çıkış ğüşö"), U"Çıkış ğüşö");
    // The literal is split because a hex escape takes as many hex digits as follow, and the letter
    // b is one.
    EXPECT_EQ(decodeUtf8("a\xFF" "b"), U"a\uFFFDb");
    EXPECT_EQ(decodeUtf8("\xC3"), U"\uFFFD") << "a sequence cut short";
    // These two bytes would spell a slash in a longer form than needed; each byte becomes a
    // replacement of its own.
    EXPECT_EQ(decodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD") << "overlong forms are refused";
    // The bytes would decode to U+D800, half of a UTF-16 pair, so all three are replaced one by
    // one.
    EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD") << "surrogates are not text";
}

TEST(TextLayout, RichTextTagsMakeRunsAndBrokenTagsStayAsText) {
    const Color white{1, 1, 1, 1};
    auto runs = parseRichText("a<b>b</b><color=#FF0000>c<size=50>d</size></color><x>", true, white, 20);
    // The runs are a, bold b, red c, red d at size 50, and the unknown tag <x> as text. Closing a
    // tag brings back the style from before it, so the last run is white again.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, U"a");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[2].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[3].size, 50);
    EXPECT_EQ(runs[3].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[4].text, U"<x>");
    EXPECT_EQ(runs[4].color, white);
    // Without markup, tags are text.
    auto plain = parseRichText("<b>x</b>", false, white, 20);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].text, U"<b>x</b>");
    // Two hex digits are no colour, so the opening tag stays as text and its closing tag stays
    // with it, all in one run.
    EXPECT_EQ(parseRichText("<color=#12>x</color>", true, white, 20)[0].text, U"<color=#12>x</color>");
}

class TextPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the tests below can count on
        // a font.
        if (!Font::get(false)) GTEST_SKIP() << "no font on this machine";
    }
    std::vector<GlyphQuad> layout(const char* text, UiRect rect, TextAlignment a) {
        std::vector<GlyphQuad> q;
        layoutText(parseRichText(text, true, {1, 1, 1, 1}, 20), rect, 1, a, q);
        return q;
    }
    static UiRect bounds(const std::vector<GlyphQuad>& q) {
        // The limits start inverted so that the first glyph replaces them. Without glyphs the size
        // comes out negative, so callers pass text that draws something.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& g : q) {
            x0 = std::min(x0, g.rect.x), y0 = std::min(y0, g.rect.y);
            x1 = std::max(x1, g.rect.x + g.rect.w), y1 = std::max(y1, g.rect.y + g.rect.h);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

TEST_F(TextPlacement, AlignmentPutsTheTextWhereItSays) {
    // The box spans x 100..500 and y 100..300 with y upwards, so upper text touches 300 and the
    // middle is 300, 200. The checks allow a few pixels because they measure glyph boxes, which
    // need not fill the line.
    const UiRect box{100, 100, 400, 200};
    const UiRect ul = bounds(layout("Merhaba", box, TextAlignment::UpperLeft));
    const UiRect mc = bounds(layout("Merhaba", box, TextAlignment::MiddleCenter));
    const UiRect lr = bounds(layout("Merhaba", box, TextAlignment::LowerRight));
    EXPECT_NEAR(ul.x, 100, 3);
    EXPECT_NEAR(ul.y + ul.h, 300, 6);
    EXPECT_NEAR(mc.x + mc.w / 2, 300, 3);
    EXPECT_NEAR(mc.y + mc.h / 2, 200, 6);
    EXPECT_NEAR(lr.x + lr.w, 500, 3);
    EXPECT_LT(lr.y, 110);
    // The word is nine bytes in UTF-8 but five letters, so quads must follow code points and not
    // bytes.
    EXPECT_EQ(layout("Çıkış", box, TextAlignment::UpperLeft).size(), 5u) << "one quad per Turkish letter";
}

TEST_F(TextPlacement, LongLinesWrapAtSpacesAndLineBreaksStartNewLines) {
    const UiRect narrow{0, 0, 120, 400};
    const auto wrapped = layout("uzun bir cümle burada", narrow, TextAlignment::UpperLeft);
    const UiRect b = bounds(wrapped);
    EXPECT_LE(b.w, 121);
    EXPECT_GT(b.h, 40) << "more than one line";
    // At 1000 wide nothing wraps, so the second line can come from the line break alone.
    const auto two = bounds(layout("a\nb", {0, 0, 1000, 400}, TextAlignment::UpperLeft));
    const auto one = bounds(layout("ab", {0, 0, 1000, 400}, TextAlignment::UpperLeft));
    EXPECT_GT(two.h, one.h * 1.5f);
}

// Labels drawn every frame reuse their runs and the layout's lines: what a longer text left in
// that room must not leak into a shorter one that follows.
TEST_F(TextPlacement, ReusedRoomGivesWhatFreshWorkGives) {
    const Color white{1, 1, 1, 1};
    std::vector<TextRun> runs;
    ASSERT_EQ(parseRichText("a<b>bb</b><color=red>ccc</color>", true, white, 20, runs), 3u);
    // The return value is the number of runs in use. The vector may keep more from the text
    // before, so its size says nothing.
    ASSERT_EQ(parseRichText("x", true, white, 20, runs), 1u);
    EXPECT_EQ(runs[0].text, U"x");
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[0].color, white);

    const UiRect box{0, 0, 120, 400};
    const char* texts[] = {"uzun bir cümle burada\nve bir satır daha", "kısa", "a\nb", "uzun bir cümle burada"};
    auto place = [&](const char* text) {
        std::vector<GlyphQuad> q;
        const size_t n = parseRichText(text, true, white, 20, runs);
        // Passes just the n runs of this text; the whole vector could bring in runs left by a
        // longer one.
        layoutText(std::span<const TextRun>(runs.data(), n), box, 1, TextAlignment::MiddleCenter, q);
        return q;
    };
    std::vector<std::vector<GlyphQuad>> alone;
    for (const char* t : texts) {
        place("x");  // one short line: nothing of a longer text is in the room
        alone.push_back(place(t));
    }
    // All 16 ordered pairs are tried, a text after itself included, because a leak depends on what
    // came before.
    for (const char* first : texts)
        for (size_t k = 0; k < std::size(texts); ++k) {
            place(first);  // fills the kept room
            const auto again = place(texts[k]);
            // Stops the test on a different count, since the loop below indexes both lists
            // together.
            ASSERT_EQ(again.size(), alone[k].size()) << first << " then " << texts[k];
            for (size_t i = 0; i < again.size(); ++i) {
                EXPECT_EQ(again[i].rect, alone[k][i].rect) << first << " then " << texts[k] << ", glyph " << i;
                EXPECT_EQ(again[i].uv, alone[k][i].uv);
            }
        }
}
