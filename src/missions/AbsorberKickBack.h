#pragma once
// The objective of Mission 2, from the first frame to the victory:
//  - within 2100 units of the absorber the ship is dragged along the world's −Z axis (each
//    physics step, `force` units a second), nitro is refused (PlayerFlightControl.sürükleniyor),
//    the screen effect and the scanner show and the scan counts up at `analiz_süre` percent a
//    second; leaving the range keeps the percentage;
//  - at 100 % the "completed" text, 1.3 s later the formula panel for 6 s, then the Moon and Mars
//    stones (GezegenTas) and their counters appear and the objective title blinks;
//  - with 20 units of each kind the title asks for the return ("bringto_base") and blinks until
//    the ship comes within 200 units of the base (`Basement`);
//  - there a 34.5 s closing sequence of delayed calls runs (the base turns, charges and fires its
//    laser; the absorber explodes; a portal swallows it and the two enemies), while the ship is
//    parked at `gemisPos` and the camera glides to the base; then the victory: stars from the
//    health left, "Mission2Passed" = 1, fireworks and the result window, the game standing still.
//
// The ship is created at run time (PlayerLoader), so scene data cannot point at it or at its
// HUD: `tolan`, `thrSlider` and `healthSlider` left empty mean the ship tagged "Player", the HUD's
// "ThrSlider" and the ship's own health bar.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <string>

namespace kz {

class PlayerHealth;
class Slider;

class AbsorberKickBack : public Component {
public:
    Ref<GameObject> tolan;    // carries the player's health that the energy damage goes to
    bool enerjiaktif = false; // energy damage every frame while set (scene data or an animation)
    float Hasar = 0;          // energy damage per frame
    Ref<GameObject> MoonStones;
    Ref<GameObject> MarsStones;
    float force = 0;  // drag speed, units per second

private:
    Ref<GameObject> player;  // tagged "Player", looked up until found

public:
    Ref<GameObject> camEffect;  // screen effect while inside the drag range
    Ref<GameObject> absorber;   // centre of the drag range
    Ref<GameObject> scanner;
    Ref<GameObject> yuzde;      // the scan percentage, then the completion word

private:
    float yuzdeF = 0;  // scan progress, percent

public:
    Ref<GameObject> moon_stone;  // Moon counter group of the HUD ("moon_stone_adet", "tick_ay")
    Ref<GameObject> mars_stone;  // Mars counter group ("mars_stone_adet", "tick_mars")
    Ref<GameObject> gorev;       // the objective panel
    Ref<GameObject> bolumbaslik; // its title (blinks)
    Ref<GameObject> bolumaciklama;
    Ref<GameObject> bolumaciklama_arkaplan;

private:
    bool analizcompleted = false;
    Color textColor{1, 1, 1, 1};  // the title's colour when the stone phase began

public:
    Ref<GameObject> formül;  // formula panel, shown for 6 s after the scan

private:
    Ref<GameObject> gemi_canvas;  // "GemiCanvas", looked up when the formula is shown

public:
    Ref<GameObject> Gizlenecekler;  // HUD group hidden for the closing sequence
    float analiz_süre = 0;          // scan rate, percent per second

private:
    int i = 0;  // blink phase: 0 shows the title next, 1 hides it next
    bool usseDon = false;    // the return to base has begun
    bool usseDondu = false;  // the ship has arrived at the base

public:
    Ref<GameObject> Basement;  // the base (a destroyer) with its turning animation

private:
    Ref<GameObject> Gemi;  // the player ship, looked up for the base phase

public:
    Ref<GameObject> gemisPos;       // where the ship is parked at the base
    Ref<GameObject> CameraSonPos;   // camera position at the base
    Ref<GameObject> CameraBackPos;  // camera pose of the pull-back
    Ref<GameObject> absorberPatlama;
    Ref<GameObject> particle1;  // the base's two charge effects, orbiting merkez
    Ref<GameObject> particle2;
    Ref<GameObject> particleMain;
    Ref<GameObject> merkez;

private:
    bool particleRot = false;

public:
    float particleRotSpeed = 0;  // degrees per second

private:
    bool CameraToBack = false;

public:
    Ref<GameObject> laserBeam;
    Ref<GameObject> portal;
    Ref<GameObject> portalSon;  // where the absorber and the enemies are pulled
    Ref<GameObject> enemy1;
    Ref<GameObject> enemy2;
    Ref<GameObject> darkBlast;
    Ref<GameObject> redBlast;
    Ref<GameObject> absorberYıldız;
    Ref<GameObject> destroyerRotSound;
    Ref<GameObject> destroyerShotSound;
    Ref<GameObject> absorberExplodeSound;
    Ref<GameObject> victoryAudio;
    Ref<GameObject> bacroundmusic;
    Ref<GameObject> Fisek1Obj;
    Ref<GameObject> Fisek2Obj;
    Ref<GameObject> Basarılı_Window;  // the result window, parked off screen until the victory

private:
    Ref<GameObject> GemiCanvas;  // "GemiCanvas", looked up again at the victory
    bool portalAcık = false;
    bool portalKucult = false;
    float dist = 0;   // ship to absorber, this frame
    int language = 0; // 1 when the device speaks Turkish

public:
    Ref<GameObject> earthCamera;  // the flight camera (CameraFlightFollow)
    Ref<GameObject> thrSlider;    // the throttle slider
    Ref<Slider> healthSlider;     // the player's health bar, read for the rating

    // The stone counters are on screen (class-wide; false at scene entry).
    static bool taslarUIAktif;

    // The drag range and the arrival distance.
    static constexpr float kDragRange = 2100;
    static constexpr float kArrival = 200;

    void beforeFirstFrame() override;
    void eachFrame() override;
    void eachPhysicsStep() override;

    // Moves t1 towards t2 with factor t (clamped to 0..1): position linearly, rotation by
    // normalised linear interpolation.
    static void LerpTransform(Transform& t1, const Transform& t2, float t);

    void StartBlinking();
    void StopBlinking();

    // The steps of the scan, the stone phase and the closing sequence (delayed calls by name).
    void Formul();
    void FormulSonrası();
    void BaslikGizle();
    void DestroyerRotate();
    void DestroyerParticles();
    void MainParticle();
    void CamToBack();
    void LineRenderer();
    void AbsorberPatlat();
    void AbsorberExplodeSound();
    void PortalAc();
    void PortalKapat();
    void Victory();

    float scanPercent() const { return yuzdeF; }
    bool returning() const { return usseDon; }
    bool arrived() const { return usseDondu; }

    static void reflect(TypeBuilder<AbsorberKickBack>& t);

private:
    Routine Blink();
    void scan(float frameTime);
    void arrive();
    void baseShot(float frameTime);
    Slider* ratingBar() const;
    PlayerHealth* energyTarget() const;

    RoutineId blink_{};
    bool distKnown_ = false;  // dist has been measured (the physics step may come first)
    std::string percent_, text_;  // the percentage text, kept so a frame writes it without allocating
};

}  // namespace kz
