#pragma once
// Mission 2, the absorber: the frame of the mission. The briefing panel shows for 10 s while
// the HUD is hidden, two jet sounds pass at the opening (AS2 at 1.7 s, AS1 at 2.2 s), then the
// briefing goes and the HUD, the ship canvas and the three technology controls appear (or
// sooner, when the player taps the briefing on: EndBriefing, bound to its panel). The
// objective itself (scan, stones, return, closing sequence) is AbsorberKickBack's and runs
// from the first frame.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace kz {

class AudioSource;

class Mission2Manager : public Component {
public:
    Ref<GameObject> bolum_aciklama;  // the briefing panel, visible at scene entry

private:
    Ref<GameObject> gemi_canvas;  // "GemiCanvas"

public:
    Ref<GameObject> Gizlenecekler;  // the HUD group hidden during the briefing
    Ref<GameObject> tech1;
    Ref<GameObject> tech2;
    Ref<GameObject> tech3;
    Ref<AudioSource> AS1;
    Ref<AudioSource> AS2;
    float Jet1_sec = 1.7f;  // before AS2 plays
    float Jet2_sec = 2.2f;  // before AS1 plays

    // Seconds the briefing stays on screen.
    static constexpr double kBriefingSeconds = 10;

    void beforeFirstFrame() override;

    // Ends the briefing (once): the 10 s routine's end, or the player going on.
    void EndBriefing();

    static void reflect(TypeBuilder<Mission2Manager>& t);

private:
    Routine AcıklamaGizle();
    Routine JetSound1();
    Routine JetSound2();

    bool briefingOver_ = false;
};

}  // namespace kz
