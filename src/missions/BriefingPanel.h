#pragma once
// A mission's briefing window, read at the player's pace: its text types itself out; a tap or
// click on the window (or Return / Space) while it types shows the whole text at once, and the
// next one goes on — onContinue, which the scene binds to the mission's end of the briefing
// (Mission1Manager.EndBriefing). The mission's own timer still ends it if nobody taps.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/UiEvent.h"

namespace kz {

class TextTyper;

class BriefingPanel : public Component, public PointerHandler {
public:
    Ref<TextTyper> typer;  // the briefing's text
    UiEvent<> onContinue;

    // One step on: the whole text if it is still typing, else go on.
    void Advance();

    void eachFrame() override;
    void onPointerClick(PointerEvent&) override { Advance(); }
    bool handlesClick() const override { return true; }

    static void reflect(TypeBuilder<BriefingPanel>& t);

private:
    bool continued_ = false;
};

}  // namespace kz
