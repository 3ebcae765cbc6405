/*
 * Turns the result of repeated pings into one class-wide flag that other code can read without
 * holding an instance. beforeFirstFrame settles the address, clears the flag and starts the check
 * routine, which runs one ping at a time and reports through InternetAvailable and
 * InternetIsNotAvailable. Those two act only on a change, so check may call them on every round.
 */
#include "services/DeviceConnected.h"

#include "platform/app/Application.h"
#include "platform/app/Ping.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/ContentDir.h"
#include "platform/data/JsonText.h"
#include "services/PingProbe.h"

namespace kz {

bool DeviceConnected::isInternetAvailable = false;
DeviceConnected* DeviceConnected::deviceCon = nullptr;

DeviceConnected::DeviceConnected() = default;

// A later instance may have taken over deviceCon in beforeFirstFrame, so it is cleared only while
// it still points here.
DeviceConnected::~DeviceConnected() {
    if (deviceCon == this) deviceCon = nullptr;
}

// Failures come back as an empty string after an error is logged, and check treats an empty
// address as no internet.
std::string DeviceConnected::configuredPingAddress() {
    JsonDocument doc;
    std::string error;
    const auto file = contentDir() / "network.json";
    if (!readJsonFile(file, doc, error)) {
        log::error("Connectivity check: {}", error);
        return "";
    }
    const Json& j = doc.value;
    if (!j.is_object() || !j.contains("pingAddress") || !j["pingAddress"].is_string()) {
        log::error("Connectivity check: {} names no \"pingAddress\"", file.string());
        return "";
    }
    return j["pingAddress"].get<std::string>();
}

void DeviceConnected::beforeFirstFrame() {
    deviceCon = this;
    // An address set before this point wins; the file is read only when the field is empty.
    if (pingAddress.empty()) pingAddress = configuredPingAddress();
    if (!pingAddress.empty() && !Ping::isNumericAddress(pingAddress)) {
        log::error("Connectivity check: \"{}\" is not a numeric address; nothing will be pinged", pingAddress);
        pingAddress.clear();
    }
    // The flag is static and may still be true from an earlier instance, so it is cleared before
    // the first round has an answer.
    InternetIsNotAvailable();
    startRoutine(check());
}

// Drops a ping that is still pending when the component goes away.
void DeviceConnected::onDestroy() { ping_.reset(); }

Routine DeviceConnected::check() {
    for (;;) {
        const NetworkReachability how = Application::internetReachability();
        const bool lan = how == NetworkReachability::ReachableViaLocalAreaNetwork ||
                         (allowCarrierDataNetwork && how == NetworkReachability::ReachableViaCarrierDataNetwork);
        if (!lan || pingAddress.empty()) {
            possiblyAvailable_ = false;
            InternetIsNotAvailable();
            // This wait also keeps the endless loop from spinning when the branch continues
            // without pinging.
            co_await waitSeconds(timeBetweenChecks);
            continue;
        }
        possiblyAvailable_ = true;
        // The ping's own timeout is a little longer than ours: the answer is judged on game time.
        ping_ = PingProbe::current().ping(pingAddress, waitingTime + 1.0);
        // With waitingTime at 2 the request gets 3 seconds, while the loop below gives up after 2.
        // An answer after 0.2 seconds ends the loop early, so the next ping goes out about 3.2
        // seconds after this one; silence makes it about 5.
        pingStartTime = static_cast<float>(Time::time());
        log::info("Hi");
        while (!ping_->isDone() && Time::time() - pingStartTime < waitingTime) co_await nextFrame();
        // Being done is not enough: a finished ping without an answer has a negative time and
        // counts as no internet.
        if (ping_->isDone() && ping_->time() >= 0)
            InternetAvailable();
        else
            InternetIsNotAvailable();
        ping_.reset();
        co_await waitSeconds(timeBetweenChecks);
    }
}

void DeviceConnected::InternetAvailable() {
    if (isInternetAvailable) return;
    log::info("Internet is available! ;)");
    isInternetAvailable = true;
}

void DeviceConnected::InternetIsNotAvailable() {
    if (!isInternetAvailable) return;
    log::info("No Internet :(");
    isInternetAvailable = false;
}

void DeviceConnected::reflect(TypeBuilder<DeviceConnected>& t) {
    t.field("pingAddress", &DeviceConnected::pingAddress)
        .state("pingStartTime", &DeviceConnected::pingStartTime)
        .classWide("isInternetAvailable", &DeviceConnected::isInternetAvailable)
        .op("InternetAvailable", &DeviceConnected::InternetAvailable)
        .op("InternetIsNotAvailable", &DeviceConnected::InternetIsNotAvailable);
}

KZ_REGISTER_COMPONENT(DeviceConnected);

}  // namespace kz
