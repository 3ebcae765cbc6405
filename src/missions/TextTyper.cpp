/*
 * Reveals a text on up to two labels through a routine that appends one decoded character, then
 * waits. The routine works on its own copy of the text and checks after each wait whether it still
 * counts. Finish raises the generation number, which makes earlier routines stop at their next
 * check, and writes the full text itself.
 */
#include "missions/TextTyper.h"

#include "localization/LocalizationManager.h"
#include "platform/ui/Text.h"

namespace kz {

namespace {
// Shown in place of a byte that does not start a well-formed character, so the label always
// holds valid UTF-8 whatever text it was given.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::size_t TextTyper::characterLength(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return 0;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
    const unsigned char lead = at(0);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. For "ş",
    // bytes C5 9F, the lead gives n = 2, 9F lies within 80..BF, and the result is 2.
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) lo = 0xA0;       // no overlong forms
        else if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) lo = 0x90;
        else if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A character cut off by the end of the text counts as malformed, and the reads below stay
    // inside the view.
    if (pos + n > s.size()) return 0;
    if (at(1) < lo || at(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (!continuation(at(i))) return 0;
    return n;
}

void TextTyper::beforeFirstFrame() {
    if (Text* plain = getComponent<Text>()) {
        textComp = Ref(plain);
        plain->text.clear();
    }
    if (RichText* rich = getComponent<RichText>()) {
        text = Ref(rich);
        rich->text.clear();
    }
    // Must come before the routine starts, since TypeText copies `text_code` as it begins.
    text_code = LocalizationManager::instance.GetText(text_code);
    startRoutine(TypeText());
}

Routine TextTyper::TypeText() {
    // A routine begun from another component may outlive this typer; it then just ends.
    const Ref<TextTyper> self(this);
    const int generation = generation_;
    ++running_;
    // The destructor lowers the count on every way out, early returns included. After Finish has
    // zeroed `running_`, the generations differ and the old routine leaves it at 0 instead of
    // taking it to -1.
    struct Done {
        const Ref<TextTyper>& typer;
        int generation;
        ~Done() {
            if (TextTyper* t = typer.get(); t && t->generation_ == generation) --t->running_;
        }
    } done{self, generation};
    const std::string chars = text_code;
    std::size_t pos = 0;
    while (pos < chars.size()) {
        const std::size_t n = characterLength(chars, pos);
        const std::string_view letter = n ? std::string_view(chars).substr(pos, n) : kReplacement;
        // A bad byte is skipped alone, so decoding picks up at the next one: E2 82 41 shows two
        // replacement marks, then "A".
        pos += n ? n : 1;
        if (RichText* rich = text.get()) rich->text.append(letter);
        if (Text* plain = textComp.get()) plain->text.append(letter);
        co_await nextFrame();
        // The typer may be gone or finished after any wait, so `self` is tested before a member is
        // touched.
        if (!self || self->generation_ != generation) co_return;
        co_await waitSeconds(letterPause);
        if (!self || self->generation_ != generation) co_return;
    }
}

void TextTyper::Finish() {
    ++generation_;
    running_ = 0;
    if (RichText* rich = text.get()) rich->text = text_code;
    if (Text* plain = textComp.get()) plain->text = text_code;
}

void TextTyper::reflect(TypeBuilder<TextTyper>& t) {
    t.field("letterPause", &TextTyper::letterPause)
        .field("text_code", &TextTyper::text_code)
        .state("textComp", &TextTyper::textComp)
        .field("text", &TextTyper::text)
        .op("Finish", &TextTyper::Finish);
}

KZ_REGISTER_COMPONENT(TextTyper);

}  // namespace kz
