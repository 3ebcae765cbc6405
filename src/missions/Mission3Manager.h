#pragma once
// Mission 3, the shield towers: an absorber sits inside a shield that three towers keep up.
// The briefing shows for 10 s while the HUD is hidden (the health bar is moved to this
// mission's place first; a player who has read it may go on sooner: EndBriefing, from the
// briefing's "tap to continue"); then the HUD appears with technology controls 2 and 3. Two seconds
// after the last tower falls the chase camera gives way to a fixed view, three shooter ships
// come in, and at 6 s the shield explodes (its sound at 7.5 s); at 10.5 s the chase camera is
// back. Once the ship is within 50 units of the portal it stops and stays (its flight controls
// are switched off, so thrust still held does not carry it on), its model dissolves over 5 s
// while the camera glides to the victory view, and then the mission is won: "Mission3Passed"
// is stored, the jingle and fireworks start, the result window shows the rating and the game
// stands still.
//
// The rating: the stars of the result window follow the health the ship brings into the
// portal, one star for getting through and one more for each fifth of full health left
// (5 stars from 80 %, 4 from 60 %, 3 from 40 %, 2 from 20 %).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"

#include <limits>

namespace kz {

class AudioSource;
class Transform;

class Mission3Manager : public Component {
public:
    Ref<GameObject> bolum_aciklama;  // the briefing panel, visible at scene entry

private:
    Ref<GameObject> gemi_canvas;  // "GemiCanvas"

public:
    Ref<GameObject> Gizlenecekler;  // HUD objects hidden during the briefing and the ending
    Ref<GameObject> tech1;
    Ref<GameObject> tech2;
    Ref<GameObject> tech3;

private:
    Ref<GameObject> shipHealth;  // "Can", the health bar

public:
    Ref<GameObject> canPos;  // where the health bar goes in this mission
    Ref<GameObject> kule1;   // the three towers
    Ref<GameObject> kule2;
    Ref<GameObject> kule3;
    Ref<GameObject> Shield;  // round the absorber

private:
    bool kalkankır = false;  // the shield break has been started

public:
    Ref<GameObject> earthCamera;  // the flight camera with the chase camera (CameraFlightFollow)

private:
    bool ShooterCamBool = false;  // the main camera glides to shooterCamPos

public:
    Ref<GameObject> shooterCamPos;  // the camera's pose while the shooters attack
    Ref<AudioSource> AS1;           // jet sounds of the shooters
    Ref<AudioSource> AS2;
    float Jet1_sec = 1.7f;  // before AS2 plays
    float Jet2_sec = 2.2f;  // before AS1 plays
    Ref<GameObject> Shooter1;  // inactive until sent
    Ref<GameObject> Shooter2;
    Ref<GameObject> Shooter3;
    Ref<GameObject> absorberExplodeSound;
    Ref<GameObject> absorberPatlama;  // the shield's explosion effect
    Ref<GameObject> portal;

private:
    bool portalagirdi = false;  // the ship has entered the portal
    // The last measured distance from the ship to the portal. Nothing measured yet is as far as
    // it gets, so a scene without a ship never counts as arrived.
    float dist = std::numeric_limits<float>::infinity();
    Ref<GameObject> player;  // tag "Player"

public:
    Ref<GameObject> victoryAudio;
    Ref<GameObject> bacroundmusic;
    Ref<GameObject> Fisek1Obj;  // fireworks
    Ref<GameObject> Fisek2Obj;
    Ref<GameObject> Basarılı_Window;  // the result window, parked off screen
    Ref<GameObject> thrSlider;  // the throttle; looked up as "ThrSlider" when the scene leaves it empty

private:
    Ref<GameObject> VictoryCam;  // "VictoryCam", where the camera goes at the end

public:
    MaterialRef ship1Disort;  // the dissolve material put on the ship's model in the portal

private:
    float deltatime = 0;  // seconds since the ship entered the portal
    bool briefingOver_ = false;

public:
    // Within this distance of the portal the ship has entered it.
    static constexpr float kPortalReach = 50;
    static constexpr double kBriefingSeconds = 10;

    // Moves t1 toward t2 with factor t (clamped to 0..1): position linearly, rotation by
    // normalised linear interpolation.
    static void LerpTransform(Transform& t1, const Transform& t2, float t);

    // Ends the briefing, once: the HUD comes up (10 s after the start, or sooner on a tap).
    void EndBriefing();
    // Starts the shield break, once: the shooters follow 2 s later.
    void KalkanKır();
    void ShooterYolla();
    void AbsorberPatlat();
    void AbsorberExplodeSound();
    void ResetCam();
    void Victory();

    bool shieldBreakStarted() const { return kalkankır; }
    bool inPortal() const { return portalagirdi; }
    bool shooterView() const { return ShooterCamBool; }

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<Mission3Manager>& t);

private:
    Routine AcıklamaGizle();
    Routine JetSound1();
    Routine JetSound2();
    void enterPortal();
    void rate();
    void chaseCamera(bool on);
};

}  // namespace kz
