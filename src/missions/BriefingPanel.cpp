/*
 * Turns a click, Return or Space into one step through a briefing: the first finishes text that is
 * still typing, a later one fires onContinue.
 */
#include "missions/BriefingPanel.h"

#include "missions/TextTyper.h"
#include "platform/input/Input.h"

namespace kz {

void BriefingPanel::Advance() {
    if (TextTyper* t = typer.get(); t && t->typing()) {
        t->Finish();
        return;
    }
    // onContinue fires once at most, however many clicks or key presses follow.
    if (continued_) return;
    continued_ = true;
    onContinue.invoke(gameObject());
}

void BriefingPanel::eachFrame() {
    if (Input::getKeyDown(Key::Return) || Input::getKeyDown(Key::Space)) Advance();
}

void BriefingPanel::reflect(TypeBuilder<BriefingPanel>& t) {
    t.field("typer", &BriefingPanel::typer)
        .field("onContinue", &BriefingPanel::onContinue)
        .state("continued", &BriefingPanel::continued_)
        .op("Advance", &BriefingPanel::Advance);
}

KZ_REGISTER_COMPONENT(BriefingPanel);

}  // namespace kz
