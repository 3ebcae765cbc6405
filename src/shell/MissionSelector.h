#pragma once
// The main menu's mission carousel: the mission's name, description and two preview pictures,
// a lock over a mission whose predecessor has not been passed, previous / next with wrap-around,
// and the start, which hands the mission to the loading screen (its gate refuses a locked one).
// It opens on the mission last started ("CurrentMission").
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

#include <string>
#include <vector>

namespace kz {

class Image;
class RichText;

class MissionSelector : public Component {
public:
    Ref<RichText> missionLabel;           // the mission's name
    std::vector<TextureRef> specMaps;     // first preview per mission (index = mission number - 1)
    std::vector<TextureRef> normalMaps;   // second preview per mission
    Ref<Image> specMapImage, normalMapImage;
    Ref<RichText> missionDescription;
    Ref<GameObject> lockedImage;          // the lock overlay
    std::vector<std::string> missionSceneNames;
    std::vector<std::string> loadstyleNames;  // the loading-screen template per mission
    Ref<GameObject> loaderManager;        // holds LO_SelectStyle and LO_LoadScene

    void beforeFirstFrame() override;

    void nextMissionButton();
    void previousMissionButton();
    void setPreviewInfo();
    void startMission();

    int shownMission() const { return currentMissionNo; }
    bool shownLocked() const { return levelLocked; }

    static void reflect(TypeBuilder<MissionSelector>& t);

private:
    int currentMissionNo = 1;
    int missionCount = 0;
    bool levelLocked = false;
};

}  // namespace kz
