#pragma once
// Application services for game code: quitting, the development-build flag, network
// reachability, the quality level and opening web pages. (The device language is in
// SystemLanguage.h, the ping in Ping.h.)
#include "platform/app/Reachability.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class Application {
public:
    // Asks the running engine to stop at the end of this frame (nothing without an engine).
    static void quit();

    // Whether the window has focus (not in the background or minimized), and how many times it
    // lost it since the start (the window backend reports both; tests call setFocused).
    static bool isFocused();
    static unsigned focusLosses();
    static void setFocused(bool focused);

    static bool isDevelopmentBuild();
    static void setDevelopmentBuild(bool on);

    // What the device's network offers: the value set with setInternetReachability when there
    // is one, else what the interface source reports. Without a source set, the device's
    // interfaces (networkInterfaces) are read while a window is open (SDL's video is up); tests
    // and headless runs have none and read "not reachable" whatever this machine's network is,
    // so they stay repeatable and never start pings to the outside. An empty source puts the
    // default back.
    static NetworkReachability internetReachability();
    static void setInternetReachability(NetworkReachability r);
    static void clearInternetReachability();
    using InterfaceSource = std::function<std::vector<NetworkInterface>()>;
    static void setNetworkInterfaceSource(InterfaceSource source);

    // The quality level by index into the platform's list (QualitySettings); an index outside
    // the list is clamped to it with a warning. Every change applies at once.
    static int qualityLevel();
    static void setQualityLevel(int index, bool applyExpensiveChanges = true);
    static int qualityLevelCount();

    // Opens an http or https address in the browser: by default the browser program
    // ($KOZMIK_BROWSER, else xdg-open) is run directly with the address as its one argument (no
    // shell). Other schemes, spaces and control characters are refused with a warning. False
    // when nothing was started.
    static bool openURL(std::string_view url);
    // Checks an address as openURL does, without opening it.
    static bool isOpenableURL(std::string_view url, std::string& why);
    // What opens a checked address (tests record instead of starting a browser); an empty
    // launcher puts back the browser program. True when it started something.
    using UrlLauncher = std::function<bool(const std::string& url)>;
    static void setUrlLauncher(UrlLauncher launcher);
};

}  // namespace kz
