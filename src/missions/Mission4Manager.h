#pragma once
// Mission 4, the shields of Uranus' moons. While the briefing shows (`kontrollerSure` seconds,
// or until the player taps it on) the HUD is hidden and the health bar takes its Mission 4
// place; the two portals open at `portalStart` and `portalStart` + 2 s, the two friendly ships
// come out 2 s later and glide to their places for 5 s; from `gorevStart` the objective list
// builds up a row every 0.3 s (Ariel, Miranda, Oberon, Titania). At the end of the briefing the
// HUD and the three technology controls appear and the second ship speaks. From 30 s a hurry-up
// line plays every 45 s, the two in turn, until all four moons are ticked (UranusShields puts
// `checkMark` on their marks). Then: 5 s to the announcement, 4.5 s more to the teleport (flight
// control, chase camera, HUD and the ship's health off, the camera held at "TeleportCameraPos"
// turning with the ship), 2 s more and the ship's body shrinks into "TeleportEffect", and 3.5 s
// after that the victory: "Mission4Passed" = 1, jingle, fireworks, result window, time stands.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/render/Texture.h"

#include <string>

namespace kz {

class Image;

class Mission4Manager : public Component {
public:
    Ref<GameObject> bolum_aciklama;  // the briefing panel
    Ref<GameObject> canPos;          // where the health bar goes in this mission
    Ref<GameObject> Gizlenecekler;   // HUD hidden during the briefing and the ending
    Ref<GameObject> arielUI;         // the objective list's rows, inactive at the start
    Ref<GameObject> mirandaUI;
    Ref<GameObject> oberonUI;
    Ref<GameObject> titaniaUI;
    Ref<Image> arielMark;  // the rows' tick images ("mark_Ariel" …)
    Ref<Image> mirandaMark;
    Ref<Image> oberonMark;
    Ref<Image> titaniaMark;
    float gorevStart = 0;
    Ref<GameObject> portal1;
    Ref<GameObject> portal2;
    float portalStart = 0;
    Ref<GameObject> ship1;  // the friendly ships: a MoveObjectToObj and a sound source each
    Ref<GameObject> ship2;
    Ref<GameObject> tech1;
    Ref<GameObject> tech2;
    Ref<GameObject> tech3;

private:
    Ref<GameObject> gemi_canvas;  // "GemiCanvas"

public:
    float kontrollerSure = 0;  // length of the briefing, seconds

private:
    Ref<GameObject> shipHealth;  // "Can"

public:
    // The two hurry-up voice lines, said by ship1's VoiceOver in the language of the texts.
    std::string hurryUp1;
    std::string hurryUp2;

private:
    bool toplandı = false;  // all four moons ticked

public:
    TextureRef checkMark;
    Ref<GameObject> allCollected;
    Ref<GameObject> telepSound;
    Ref<GameObject> telepFx;

private:
    Ref<GameObject> teleportCamPos;  // "TeleportCameraPos"
    Ref<GameObject> teleportEffect;  // "TeleportEffect"
    bool lerpCamera = false;
    Ref<GameObject> gemi;      // "Gemi"
    Ref<GameObject> gemiBody;  // "GemiBody"
    bool scale = false;

public:
    Ref<GameObject> Fisek1Obj;
    Ref<GameObject> Fisek2Obj;
    Ref<GameObject> Basarılı_Window;
    Ref<GameObject> victoryAudio;
    Ref<GameObject> bacroundmusic;

private:
    Ref<GameObject> player;  // tag "Player"

public:
    static constexpr float kHurryUpFirst = 30;
    static constexpr float kHurryUpEvery = 45;
    static constexpr float kRowEvery = 0.3f;
    static constexpr float kAnnounceAfter = 5;
    static constexpr float kTeleportAfter = 4.5f;
    static constexpr float kShrinkAfter = 2;
    static constexpr float kVictoryAfter = 3.5f;
    static constexpr float kShrinkFactor = 0.06f;  // per frame, whatever the frame time

    void beforeFirstFrame() override;
    void eachFrame() override;

    // Ends the briefing (once): the timer's end, or the player going on.
    void EndBriefing();

    void portal1Ac();
    void portal2Ac();
    void GemilerGelsin();
    void MoveObjScriptDisable();
    void arielUIGelsin();
    void mirandaUIGelsin();
    void oberonUIGelsin();
    void titanialUIGelsin();
    void playHurryUp1();
    void playHurryUp2();
    void playAllCollected();
    void bitir();
    void teleportScale();
    void Victory();

    bool collected() const { return toplandı; }
    bool teleporting() const { return lerpCamera; }
    bool shrinking() const { return scale; }

    static void reflect(TypeBuilder<Mission4Manager>& t);

private:
    Routine AcıklamaGizle();
    bool ticked(const Ref<Image>& mark) const;
    void hurryUp(const std::string& line, const char* next);

    bool briefingOver_ = false;
};

}  // namespace kz
