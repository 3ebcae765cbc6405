/*
 * Backs the static services with a few process-wide variables and forwards the rest to the engine,
 * focus and quality modules. A reachability query runs down a chain: forced value, installed
 * source, then the device's interfaces, worked out anew on each call. Opening a page goes through
 * the address check first, and only an address that passes reaches the installed launcher or,
 * without one, a spawned browser process.
 */
#include "platform/app/Application.h"

#include "platform/core/AppFocus.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/QualitySettings.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace kz {

namespace {
bool developmentBuild = false;
// Empty means nothing is forced, which differs from a forced NotReachable.
std::optional<NetworkReachability> reachabilitySet;
Application::InterfaceSource interfaceSource;
Application::UrlLauncher urlLauncher;

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The browser program, run directly: the address is one argument and never passes a shell.
bool launchBrowser(const std::string& url) {
    const char* browser = std::getenv("KOZMIK_BROWSER");
    // A variable that is set but empty counts as unset. The strings are local copies because argv
    // needs writable char pointers.
    std::string program = browser && *browser ? browser : "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno. Success means the
    // program was started, not that a page was shown.
    if (int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ); err != 0) {
        log::warning("openURL: cannot run {} (error {})", program, err);
        return false;
    }
    // Reap it in the background, so the game never waits for the browser and leaves no zombie.
    std::thread([pid] {
        // The pid is captured by value because this detached thread outlives the call that started
        // it.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
}  // namespace

void Application::quit() {
    if (Engine::exists()) Engine::current().requestQuit();
}

bool Application::isFocused() { return appfocus::focused(); }
unsigned Application::focusLosses() { return appfocus::losses(); }
void Application::setFocused(bool focused) { appfocus::setFocused(focused); }

bool Application::isDevelopmentBuild() { return developmentBuild; }
void Application::setDevelopmentBuild(bool on) { developmentBuild = on; }

NetworkReachability Application::internetReachability() {
    if (reachabilitySet) return *reachabilitySet;
    if (interfaceSource) return reachabilityOf(interfaceSource());
    // The device's own network only while the game has a window: tests and headless runs stay
    // offline, repeatable, and never start a ping to the outside.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return NetworkReachability::NotReachable;
    return reachabilityOf(networkInterfaces());
}
void Application::setInternetReachability(NetworkReachability r) { reachabilitySet = r; }
void Application::clearInternetReachability() { reachabilitySet.reset(); }
void Application::setNetworkInterfaceSource(InterfaceSource source) { interfaceSource = std::move(source); }

int Application::qualityLevel() { return QualitySettings::qualityLevel(); }
void Application::setQualityLevel(int index, bool applyExpensiveChanges) {
    QualitySettings::setQualityLevel(index, applyExpensiveChanges);
}
int Application::qualityLevelCount() { return static_cast<int>(QualitySettings::levels().size()); }

bool Application::isOpenableURL(std::string_view url, std::string& why) {
    if (url.size() > 4096) return why = "the address is too long", false;
    size_t rest;
    // rest is the index just past the scheme, where the host must begin: 8 for https, 7 for http.
    if (startsWithNoCase(url, "https://")) rest = 8;
    else if (startsWithNoCase(url, "http://")) rest = 7;
    else return why = "only http and https addresses are opened", false;
    if (url.size() == rest || url[rest] == '/') return why = "the address names no host", false;
    // Read as unsigned, bytes from 0x80 up pass; as signed chars they would be negative and fail
    // the <= 0x20 test.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return why = "the address contains a space or a control character", false;
    return true;
}

bool Application::openURL(std::string_view url) {
    std::string why;
    if (!isOpenableURL(url, why)) {
        log::warning("openURL refused \"{}\": {}", url, why);
        return false;
    }
    return urlLauncher ? urlLauncher(std::string(url)) : launchBrowser(std::string(url));
}

void Application::setUrlLauncher(UrlLauncher launcher) { urlLauncher = std::move(launcher); }

}  // namespace kz
