/*
 * Keeps a mission number that starts at 1, moves it around the list of scene names and redraws the
 * preview after each move. The lock is worked out from the store each time the preview is drawn,
 * and startMission relies on the result, so setPreviewInfo has to run whenever the number changes.
 * A per-mission list that is too short costs only the step that needed it.
 */
#include "shell/MissionSelector.h"

#include "localization/LocalizationManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/LO_LoadScene.h"
#include "shell/LO_SelectStyle.h"

namespace kz {

namespace {
// The entry of a per-mission list, or null (logged) when the scene gave the list too few.
template <typename T>
const T* entry(const std::vector<T>& list, int n, const char* name) {
    // Mission numbers start at 1 and list positions at 0: with four entries, n = 4 gives list[3]
    // and n = 5 gives null. The pointer leads into the list itself, so it holds only while the
    // list is unchanged.
    if (n >= 1 && n <= static_cast<int>(list.size())) return &list[n - 1];
    log::error("MissionSelector: {} has no entry for mission {}", name, n);
    return nullptr;
}
}  // namespace

void MissionSelector::beforeFirstFrame() {
    if (GameObject* lock = lockedImage.get()) lock->setActive(false);
    // The scene names alone set the number of missions; pictures and styles are matched against it
    // only when used.
    missionCount = static_cast<int>(missionSceneNames.size());
    currentMissionNo = store().getInt("CurrentMission", 1);
    // The game only ever stores a mission it offers; anything else (a list that shrank, a
    // store edited by hand) opens on the first one.
    if (currentMissionNo < 1 || currentMissionNo > missionCount) currentMissionNo = 1;
    setPreviewInfo();
}

void MissionSelector::nextMissionButton() {
    // Wraps at the end: with 4 missions, 3 goes to 4 and 4 goes to 1.
    currentMissionNo = currentMissionNo == missionCount ? 1 : currentMissionNo + 1;
    setPreviewInfo();
}

void MissionSelector::previousMissionButton() {
    // Wraps the other way: with 4 missions, 1 goes to 4.
    currentMissionNo = currentMissionNo == 1 ? missionCount : currentMissionNo - 1;
    setPreviewInfo();
}

void MissionSelector::setPreviewInfo() {
    const int n = currentMissionNo;
    if (missionCount == 0) return;
    if (Image* image = specMapImage.get())
        if (const TextureRef* t = entry(specMaps, n, "specMaps")) image->sprite = *t;
    if (Image* image = normalMapImage.get())
        if (const TextureRef* t = entry(normalMaps, n, "normalMaps")) image->sprite = *t;
    // Mission 1 is open from the start. Mission 3 is locked unless "Mission2Passed" is 1, and a
    // value never stored counts as 0, so an unplayed predecessor locks it.
    levelLocked = n != 1 && store().getInt("Mission" + std::to_string(n - 1) + "Passed", 0) != 1;
    if (GameObject* lock = lockedImage.get()) lock->setActive(levelLocked);
    // This string is the localization key of the name; with "_a" added it is the key of the
    // description.
    const std::string mission = "Mission" + std::to_string(n);
    if (RichText* label = missionDescription.get()) label->setText(LocalizationManager::instance.GetText(mission + "_a"));
    if (RichText* label = missionLabel.get()) label->setText(LocalizationManager::instance.GetText(mission));
}

void MissionSelector::startMission() {
    const int n = currentMissionNo;
    GameObject* loader = loaderManager.get();
    if (!loader) {
        log::error("MissionSelector: no loaderManager to start mission {} with", n);
        return;
    }
    // The style has to be set before the scene change is asked for, because the load copies
    // whichever template is set at that time. Without an entry for this mission, the template set
    // last stays in force.
    if (const std::string* style = entry(loadstyleNames, n, "loadstyleNames"))
        if (auto* select = loader->getComponent<LO_SelectStyle>()) select->SetStyle(*style);
    if (const std::string* scene = entry(missionSceneNames, n, "missionSceneNames"))
        if (auto* load = loader->getComponent<LO_LoadScene>()) load->ChangeToScene(*scene);
    // A locked mission is still handed to the loader, whose gate refuses it, but it is not stored,
    // so the menu does not reopen on a mission the player could not enter.
    if (!levelLocked) store().setInt("CurrentMission", n);
}

void MissionSelector::reflect(TypeBuilder<MissionSelector>& t) {
    t.field("missionLabel", &MissionSelector::missionLabel)
        .field("specMaps", &MissionSelector::specMaps)
        .field("normalMaps", &MissionSelector::normalMaps)
        .field("specMapImage", &MissionSelector::specMapImage)
        .field("normalMapImage", &MissionSelector::normalMapImage)
        .field("missionDescription", &MissionSelector::missionDescription)
        .field("lockedImage", &MissionSelector::lockedImage)
        .field("missionSceneNames", &MissionSelector::missionSceneNames)
        .field("loadstyleNames", &MissionSelector::loadstyleNames)
        .field("loaderManager", &MissionSelector::loaderManager)
        .state("currentMissionNo", &MissionSelector::currentMissionNo)
        .state("missionCount", &MissionSelector::missionCount)
        .state("levelLocked", &MissionSelector::levelLocked)
        .op("nextMissionButton", &MissionSelector::nextMissionButton)
        .op("previousMissionButton", &MissionSelector::previousMissionButton)
        .op("setPreviewInfo", &MissionSelector::setPreviewInfo)
        .op("startMission", &MissionSelector::startMission);
}

KZ_REGISTER_COMPONENT(MissionSelector);

}  // namespace kz
