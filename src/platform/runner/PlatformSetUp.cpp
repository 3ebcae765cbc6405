/*
 * Turns the parsed run options into engine systems, handed to the caller through one list. Global
 * settings come first, then asset packs, physics, window, audio and UI are built and appended in
 * that order. Packs, physics and the window can fail and end the set-up; the UI also installs the
 * click handler that input scripts use.
 */
#include "platform/runner/PlatformSetUp.h"

#include "platform/app/Application.h"
#include "platform/app/SystemLanguage.h"
#include "platform/assetpacks/LocalAssetPackService.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/data/ContentDir.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Window.h"
#include "platform/store/SettingsStore.h"
#include "platform/runner/InputScript.h"
#include "platform/ui/UiSystem.h"

namespace kz {

// When this returns false, the systems built before the failure are still in the list and belong
// to the caller.
bool setUpPlatform(Engine& engine, const RunOptions& options, std::vector<std::unique_ptr<EngineSystem>>& systems,
                   std::string& error) {
    if (!options.lang.empty()) app::setSystemLanguageOverride(options.lang);
    Application::setDevelopmentBuild(options.devBuild);
    // An empty network option matches none of these and leaves the reachability as it is.
    if (options.network == "wifi") Application::setInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    else if (options.network == "cellular")
        Application::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    else if (options.network == "none") Application::setInternetReachability(NetworkReachability::NotReachable);

    // The asset packs (content folders without an assetpacks.json have none). A start straight
    // into a scene mounts every pack it can reach locally, as the asset stage would have.
    if (std::filesystem::exists(contentDir() / "assetpacks.json")) {
        AssetPackServiceOptions packs;
        packs.settingsFile = contentDir() / "assetpacks.json";
        packs.packsDir = findAssetPacksDir();
        packs.dataDir = options.dataDir ? *options.dataDir : SettingsStore::defaultDataDir();
        packs.baseUrlOverride = options.packUrl;
        auto service = LocalAssetPackService::open(packs, error);
        if (!service) return false;
        if (!options.scene.empty()) service->mountForDirectStart();
        if (options.headless) service->setRealTimePacing(options.dt);
        systems.push_back(std::move(service));
    }

    auto physics = std::make_unique<PhysicsSystem>(engine);
    if (!physics->loadSettings(contentDir() / "physics.json", error)) return false;
    systems.push_back(std::move(physics));

    // Set for headless runs too, where no window exists to report a size.
    if (options.screenSize) Screen::setSize(options.screenSize->first, options.screenSize->second);
    if (!options.headless) {
        WindowOptions windowOptions;
        if (options.screenSize) {
            windowOptions.width = options.screenSize->first;
            windowOptions.height = options.screenSize->second;
        }
        std::unique_ptr<Window> window = Window::open(windowOptions, error);
        if (!window) {
            error = "the window could not open (" + error + "); run with --headless where there is no display";
            return false;
        }
        if (options.screenshot) {
            // Without --at there is one request at time 0, which the first drawn frame meets. The
            // number of times is passed on too, because it decides whether the file names get
            // numbers.
            const std::vector<double> times = options.screenshotAt.empty() ? std::vector<double>{0} : options.screenshotAt;
            for (size_t i = 0; i < times.size(); ++i)
                window->requestScreenshot(screenshotFile(*options.screenshot, i, times.size()), times[i]);
        }
        systems.push_back(std::move(window));
    } else if (options.screenshot) {
        log::warning("--screenshot needs a window; a headless run takes none");
    }

    AudioOptions audio;
    audio.headless = options.headless;
    systems.push_back(AudioSystem::open(audio));

    auto ui = std::make_unique<UiSystem>();
    // The handler keeps a plain pointer, taken before ui is moved away. Moving the unique_ptr
    // leaves the UiSystem where it is, so the pointer holds as long as the list's owner keeps that
    // system; no click may run after it is destroyed.
    InputScript::clickHandler() = [ui = ui.get()](GameObject& element, std::string& err) {
        return ui->click(element, err);
    };
    systems.push_back(std::move(ui));
    return true;
}

}  // namespace kz
