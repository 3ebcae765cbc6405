#pragma once
// The connectivity monitor: a never-ending routine that, while the device is on a local-area
// network, pings `pingAddress` and counts an answer within `waitingTime` seconds as internet;
// a carrier data network or no network counts as none. It checks every `timeBetweenChecks`
// seconds and publishes the class-wide `isInternetAvailable`, logging each real change. Waits
// and the ping timeout run on game time, so a paused game (time scale 0) checks nothing.
//
// `pingAddress` is a setting (content/network.json) unless the scene gives one; it must be a
// numeric address: names are never looked up.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

#include <memory>
#include <string>

namespace kz {

class PingRequest;

class DeviceConnected : public Component {
public:
    static constexpr bool allowCarrierDataNetwork = false;
    std::string pingAddress;
    static constexpr float waitingTime = 2.0f;
    static constexpr float timeBetweenChecks = 3.0f;
    static bool isInternetAvailable;

private:
    float pingStartTime = 0;

public:
    static DeviceConnected* deviceCon;

    DeviceConnected();
    ~DeviceConnected() override;

    void beforeFirstFrame() override;
    void onDestroy() override;

    void InternetAvailable();
    void InternetIsNotAvailable();

    bool possiblyAvailable() const { return possiblyAvailable_; }

    // The ping address of content/network.json ("" with an error logged when it is missing or
    // not a numeric address).
    static std::string configuredPingAddress();

    static void reflect(TypeBuilder<DeviceConnected>& t);

private:
    Routine check();

    bool possiblyAvailable_ = false;
    std::unique_ptr<PingRequest> ping_;
};

}  // namespace kz
