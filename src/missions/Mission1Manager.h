#pragma once
// Mission 1, "defend the Earth": the briefing panel shows for 10 s while the HUD is hidden;
// then the HUD, the ship canvas and the countdown appear and the enemy spawner starts. A player
// who has read it may go on sooner (EndBriefing, from the briefing's "tap to continue").
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class EnemyManager;

class Mission1Manager : public Component {
public:
    Ref<GameObject> bolum_aciklama;  // the briefing panel, visible at scene entry

private:
    Ref<GameObject> gemi_canvas;  // "GemiCanvas"

public:
    Ref<GameObject> sure;           // the countdown's object (CountDown), inactive until the briefing ends
    Ref<GameObject> Gizlenecekler;  // the HUD group hidden during the briefing and at victory

    // Enemies that reached the Earth while no energy shield was up, in this play of the mission.
    static int carpanGT_adet;

    Ref<EnemyManager> EM;

    void onCreate() override;
    void beforeFirstFrame() override;

    // Seconds the briefing stays on screen.
    static constexpr double kBriefingSeconds = 10;

    // Ends the briefing now and starts the fight; later calls (and the 10 s) change nothing.
    void EndBriefing();

    static void reflect(TypeBuilder<Mission1Manager>& t);

private:
    Routine AcıklamaGizle();
    bool briefingOver_ = false;
};

}  // namespace kz
