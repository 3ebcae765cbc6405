#pragma once
// Application services for game code: quitting, the development-build flag, network
// reachability and opening web pages. (The device language is in SystemLanguage.h.)
#include <string>
#include <string_view>

namespace kz {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

std::string_view toString(NetworkReachability r);

class Application {
public:
    // Asks the running engine to stop at the end of this frame (nothing without an engine).
    static void quit();

    static bool isDevelopmentBuild();
    static void setDevelopmentBuild(bool on);

    // What the platform reports about the network. Nothing here probes the network: it is
    // "not reachable" until the runner or a platform port says otherwise (tests keep it so).
    static NetworkReachability internetReachability();
    static void setInternetReachability(NetworkReachability r);

    // Opens an http or https address in the browser: the browser program is run directly with
    // the address as its one argument (no shell). Other schemes, spaces and control characters
    // are refused with a warning. False when nothing was started.
    static bool openURL(std::string_view url);
    // Checks an address as openURL does, without opening it.
    static bool isOpenableURL(std::string_view url, std::string& why);
};

}  // namespace kz
