#include "shell/PauseManager.h"

#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace kz {

namespace {
bool onScreen(const Ref<GameObject>& window) {
    GameObject* w = window.get();
    return w && w->transform().localPosition() == Vec3(0, 0, 0);
}
}  // namespace

AudioSource* PauseManager::music() const {
    GameObject* go = backgroundmusic.get();
    return go ? go->getComponent<AudioSource>() : nullptr;
}

void PauseManager::beforeFirstFrame() {
    backgroundmusic = Ref(world().find("BackgroundMusic"));
    focusLossesSeen_ = Application::focusLosses();
}

void PauseManager::eachFrame() {
    // The window lost focus or was minimized (a phone app sent to the background): the mission
    // pauses through the pause window and stays paused until the player resumes it.
    if (const unsigned losses = Application::focusLosses(); losses != focusLossesSeen_) {
        focusLossesSeen_ = losses;
        if (!pencere && !onScreen(pause_window) && !onScreen(succssesful_window) && !onScreen(failed_window)) {
            pencere = true;
            PauseGame();
        }
    }
    if (!Input::getKeyDown(Key::Escape)) return;
    // Behind the result and failed windows the back key does nothing: the game stays frozen.
    if (onScreen(succssesful_window) || onScreen(failed_window)) return;
    // Paused some other way (the pause button, a scene control): the back key resumes at once.
    if (onScreen(pause_window)) pencere = true;
    const bool wasPaused = pencere;
    pencere = !pencere;
    if (wasPaused) ResumeGame();
    if (pencere) PauseGame();
}

void PauseManager::PauseGame() {
    AudioSource* source = music();
    if (source && !volumeSaved_) {
        brm_volume = source->volume;
        volumeSaved_ = true;
    }
    if (!GemiCanvas) GemiCanvas = Ref(world().find("GemiCanvas"));
    if (source) source->volume = 0;
    Time::setTimeScale(0);
    if (GameObject* window = pause_window.get()) window->transform().setLocalPosition(Vec3(0, 0, 0));
    if (GameObject* hud = GemiCanvas.get()) hud->setActive(false);
}

void PauseManager::ResumeGame() {
    pencere = false;
    Time::setTimeScale(1);
    if (GameObject* window = pause_window.get()) window->transform().setLocalPosition(kHidden);
    if (GameObject* hud = GemiCanvas.get()) hud->setActive(true);
    if (AudioSource* source = music(); source && volumeSaved_) source->volume = brm_volume;
    volumeSaved_ = false;
}

void PauseManager::reflect(TypeBuilder<PauseManager>& t) {
    t.field("succssesful_window", &PauseManager::succssesful_window)
        .field("failed_window", &PauseManager::failed_window)
        .field("pause_window", &PauseManager::pause_window)
        .state("backgroundmusic", &PauseManager::backgroundmusic)
        .state("pencere", &PauseManager::pencere)
        .state("GemiCanvas", &PauseManager::GemiCanvas)
        .state("brm_volume", &PauseManager::brm_volume)
        .op("PauseGame", &PauseManager::PauseGame)
        .op("ResumeGame", &PauseManager::ResumeGame);
}

KZ_REGISTER_COMPONENT(PauseManager);

}  // namespace kz
