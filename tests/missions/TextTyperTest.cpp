// The typed text: the localized text of its key appears one character (code point) at a time —
// a Turkish letter never in halves — on the plain and the rich label, in game time; a second
// typing interleaves with the first; malformed bytes never reach the label as broken text.
#include "localization/LocalizationManager.h"
#include "missions/TextTyper.h"
#include "platform/app/SystemLanguage.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "support/GameFixture.h"

#include <string>
#include <vector>

using namespace kz;
using kz::test::Game;

namespace {

// The text split into its characters, checked with the typer's own rule.
std::vector<std::string> characters(const std::string& s) {
    // Cuts the string by the lengths that characterLength gives, so "şa" becomes two entries of 2
    // bytes and 1 byte.
    std::vector<std::string> out;
    for (size_t pos = 0; pos < s.size();) {
        size_t n = TextTyper::characterLength(s, pos);
        EXPECT_GT(n, 0u) << "malformed UTF-8 at byte " << pos << " of \"" << s << "\"";
        // A length of 0 means malformed bytes; without the break, `pos` would stand still and the
        // loop would never end.
        if (n == 0) break;
        out.push_back(s.substr(pos, n));
        pos += n;
    }
    return out;
}

// Sets up a world with a live LocalizationManager in the chosen language, Turkish unless told
// otherwise, since the typer looks its key up there.
class Typing : public ::testing::Test {
protected:
    explicit Typing(const char* language = "tr") {
        // The language is set before the manager goes active, and the manager's object is switched
        // off until its tables are in place, so it never runs without them.
        app::setSystemLanguageOverride(language);
        GameObject& texts = game.engine.world().create("LocalizationManager");
        texts.setActive(false);
        texts.addComponent<LocalizationManager>()->languageFiles = LocalizationManager::contentTables();
        texts.setActive(true);
    }
    ~Typing() override { app::clearSystemLanguageOverride(); }

    // Makes an object with the wanted labels and a typer that begins on its own once active; that
    // is why the key is set before the object is switched on. The "left over" text lets a test see
    // that typing clears the label first.
    TextTyper& typer(const std::string& key, bool plain = true, bool rich = false) {
        GameObject& go = game.engine.world().create("Typed");
        go.setActive(false);
        if (plain) go.addComponent<Text>()->text = "left over";
        if (rich) go.addComponent<RichText>()->text = "left over";
        auto* t = go.addComponent<TextTyper>();
        t->text_code = key;
        go.setActive(true);
        return *t;
    }

    // Every value the label takes, frame by frame, for `frames` frames.
    std::vector<std::string> watch(const TextLabel& label, int frames) {
        // Only changes are kept, so a letter that stays for several frames counts once, while two
        // letters added in one frame leave a gap in the list that a comparison will find.
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            game.frames(1);
            if (seen.empty() || seen.back() != label.text) seen.push_back(label.text);
        }
        return seen;
    }

    Game game;
};

}  // namespace

TEST_F(Typing, TypesATurkishTextOneCodePointAtATime) {
    TextTyper& t = typer("mission_failed");
    const std::string full = "Görev Başarısız";
    const std::vector<std::string> letters = characters(full);
    // The sample has 15 characters in 19 bytes, as ö, ş and both ı take two each. With plain
    // ASCII, a typer that went byte by byte would pass too.
    ASSERT_LT(letters.size(), full.size()) << "the sample must have letters of more than one byte";

    std::vector<std::string> seen = watch(*t.getComponent<Text>(), 240);
    std::vector<std::string> expected;
    std::string prefix;
    // `+=` returns the grown prefix, so the list becomes "G", "Gö", "Gör" and so on. The first
    // frame watched must therefore already show "G".
    for (const std::string& l : letters) expected.push_back(prefix += l);
    EXPECT_EQ(seen, expected) << "each step adds exactly one whole letter";
    EXPECT_EQ(t.text_code, full) << "the key was replaced by its text";
}

TEST_F(Typing, EachLetterTakesAFrameAndThePause) {
    TextTyper& t = typer("paused");
    t.letterPause = 0.05f;
    const Text& label = *t.getComponent<Text>();
    game.frames(1);
    // Counting from the label after the first frame keeps the start-up out of the measure. A pause
    // of 0.05 s is 3 frames and the letter's own frame makes 4, so 0.5 s gives about 7.5 letters;
    // the word has 12, so it can't run out first.
    const size_t first = characters(label.text).size();
    game.seconds(0.5);  // about 0.067 s a letter at 60 frames a second
    const size_t later = characters(label.text).size();
    EXPECT_GE(later - first, 6u);
    EXPECT_LE(later - first, 8u);
}

TEST_F(Typing, TypesIntoThePlainAndTheRichLabel) {
    TextTyper& t = typer("btn_main_menu", true, true);
    game.seconds(2);
    EXPECT_EQ(t.getComponent<Text>()->text, "Ana Menü");
    EXPECT_EQ(t.getComponent<RichText>()->text, "Ana Menü");
}

TEST_F(Typing, AnEmptyTextTypesNothingAndAMissingKeyTypesTheFallback) {
    TextTyper& empty = typer("empty_text");
    TextTyper& missing = typer("no_such_key", false, true);
    game.seconds(2);
    EXPECT_EQ(empty.getComponent<Text>()->text, "") << "the left-over text is cleared too";
    EXPECT_EQ(missing.getComponent<RichText>()->text, "Undefined");
}

TEST_F(Typing, ASecondTypingInterleavesWithTheFirst) {
    TextTyper& t = typer("paused");  // "Duraklatıldı"
    game.frames(9);
    // The first typing is still under way here, and the check on `first` shows that replacing
    // text_code doesn't disturb it.
    t.text_code = "xyz";  // already localized, as the commander's speech does it
    t.startRoutine(t.TypeText());
    game.seconds(3);
    const std::string typed = t.getComponent<Text>()->text;
    std::string first, second;
    // None of x, y and z occurs in the first word, so each typed character can be given back to
    // the typing it came from.
    for (const std::string& c : characters(typed)) (c == "x" || c == "y" || c == "z" ? second : first) += c;
    EXPECT_EQ(first, "Duraklatıldı");
    EXPECT_EQ(second, "xyz");
    EXPECT_NE(typed.substr(typed.size() - 3), "xyz") << "the two run side by side, not one after the other";
}

TEST_F(Typing, StandsStillWhileTheGameIsFrozen) {
    TextTyper& t = typer("mission_failed");
    const Text& label = *t.getComponent<Text>();
    game.frames(10);
    Time::setTimeScale(0);
    // Taken after the freeze but before the frozen frames, so a letter added in any of those 120
    // frames would show.
    const std::string at = label.text;
    game.frames(120);
    EXPECT_EQ(label.text, at);
    Time::setTimeScale(1);
    game.seconds(2);
    EXPECT_EQ(label.text, "Görev Başarısız");
}

TEST_F(Typing, FinishShowsTheWholeTextAtOnceAndEndsTheTyping) {
    TextTyper& t = typer("mission_failed");
    const Text& label = *t.getComponent<Text>();
    game.frames(6);
    // These two checks make sure that Finish() cuts into a typing in progress; otherwise the test
    // would pass without proving anything.
    ASSERT_TRUE(t.typing());
    ASSERT_NE(label.text, "Görev Başarısız");
    t.Finish();
    EXPECT_FALSE(t.typing());
    EXPECT_EQ(label.text, "Görev Başarısız");
    game.seconds(2);
    EXPECT_EQ(label.text, "Görev Başarısız") << "the stopped routine adds nothing more";
    t.text_code = "xyz";  // a later typing works as before
    t.startRoutine(t.TypeText());
    game.frames(1);
    EXPECT_TRUE(t.typing());
    game.seconds(1);
    EXPECT_FALSE(t.typing());
    // A typing started by hand adds to what the label already shows and doesn't clear it.
    EXPECT_EQ(label.text, "Görev Başarısızxyz");
}

TEST_F(Typing, MalformedBytesBecomeOneReplacementCharacterEach) {
    TextTyper& t = typer("empty_text");
    game.frames(1);
    // After \xC4 comes "b", which is no continuation byte, so one replacement is typed and the "b"
    // is kept. \xE2\x82 lacks its third byte, and its two bytes become two replacements. The
    // literal is split before "b" because that letter would be read as part of the hex escape.
    t.text_code = std::string("a\xC4") + "b\xE2\x82" + "ç";  // a cut 2-byte and a cut 3-byte letter
    t.startRoutine(t.TypeText());
    game.seconds(2);
    EXPECT_EQ(t.getComponent<Text>()->text, "a\uFFFDb\uFFFD\uFFFDç");
}

// A length of 0 stands for bytes that don't begin a well-formed UTF-8 character.
struct LengthCase {
    const char* bytes;
    size_t length;
};

class CharacterLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(CharacterLength, OfTheFirstCharacter) {
    EXPECT_EQ(TextTyper::characterLength(GetParam().bytes, 0), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    All, CharacterLength,
    ::testing::Values(LengthCase{"a", 1}, LengthCase{"ı", 2}, LengthCase{"ş", 2}, LengthCase{"Ğ", 2},
                      LengthCase{"€", 3}, LengthCase{"\xF0\x9F\x9A\x80", 4},  // a rocket
                      LengthCase{"\x80", 0},                                  // a lone continuation byte
                      LengthCase{"\xC4", 0},                                  // cut short
                      LengthCase{"\xC0\xAF", 0},                              // an overlong '/'
                      LengthCase{"\xED\xA0\x80", 0},                          // a surrogate half
                      LengthCase{"\xF4\x90\x80\x80", 0},                      // past U+10FFFF
                      LengthCase{"\xC4" "a", 0}));                            // lead byte, no continuation
