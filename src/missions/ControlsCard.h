#pragma once
// The controls of the device in use, shown on a mission's briefing the first time the mission
// is played: the mouse and keyboard, touch or a game pad (whichever the player used last; the
// card follows if that changes while it is up). After that first play the card stays hidden:
// the settings store remembers it under `seenKey`.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>

namespace kz {

class Text;

class ControlsCard : public Component {
public:
    Ref<Text> body;                              // the card's text
    std::string keyboardKey = "controls_keyboard";  // string-table keys, one per device
    std::string touchKey = "controls_touch";
    std::string padKey = "controls_pad";
    std::string seenKey;                         // settings key: 1 once the card was shown

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<ControlsCard>& t);

private:
    int shownDevice_ = -1;
};

}  // namespace kz
