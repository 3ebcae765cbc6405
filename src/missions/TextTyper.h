#pragma once
// A typed text: reveals the localized text of `text_code` on its own object's labels one
// character at a time, each character taking one frame plus `letterPause` seconds of game time
// (so typing holds still while the game is paused). Characters are Unicode code points of the
// UTF-8 text: a Turkish letter is never split into its bytes.
//
// It types its own key's text once, before its first frame. Other components type a new text by
// setting `text_code` to it (already localized) and beginning TypeText on the typer itself:
//   typer->startRoutine(typer->TypeText());
// Nothing stops an earlier routine: two running routines append their letters interleaved.
// Finish() is the player's way through: a tap on a briefing shows its whole text at once and
// ends the typing.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kz {

class Text;
class RichText;

class TextTyper : public Component {
public:
    float letterPause = 0.05f;  // seconds of pause after each letter
    std::string text_code;      // the key; replaced by its text before typing begins

private:
    Ref<Text> textComp;  // the plain label on this object, if any

public:
    Ref<RichText> text;  // the rich label on this object, if any

    void beforeFirstFrame() override;

    // The typing routine: takes the characters of `text_code` as it is when the routine begins.
    Routine TypeText();

    // Whether a typing routine is still at work.
    bool typing() const { return running_ > 0; }
    // Ends every typing routine and shows the whole of `text_code` on the labels.
    void Finish();

    // Bytes of the well-formed UTF-8 character at `pos`, or 0 when the bytes there are not one.
    static std::size_t characterLength(std::string_view s, std::size_t pos);

    static void reflect(TypeBuilder<TextTyper>& t);

private:
    int running_ = 0;     // typing routines of this generation at work
    int generation_ = 0;  // bumped by Finish: routines of an earlier generation stop
};

}  // namespace kz
