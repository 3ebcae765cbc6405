/*
 * Supplies the probe that answers for reachability and pings, with a device-backed one as the
 * fallback. current() returns the installed probe or, when that pointer is null, a single
 * DeviceProbe built on first use.
 */
#include "services/NetworkProbe.h"

#include "platform/app/Application.h"
#include "platform/app/Ping.h"

namespace kz {

namespace {

class DevicePing : public PingRequest {
public:
    DevicePing(std::string_view address, double timeoutSeconds) : ping_(address, timeoutSeconds) {}
    bool isDone() const override { return ping_.isDone(); }
    int time() const override { return ping_.time(); }

private:
    Ping ping_;
};

class DeviceProbe : public NetworkProbe {
public:
    NetworkReachability reachability() override { return Application::internetReachability(); }
    std::unique_ptr<PingRequest> ping(std::string_view address, double timeoutSeconds) override {
        return std::make_unique<DevicePing>(address, timeoutSeconds);
    }
};

// Holds the replacement pointer in a function-local static, so it is ready even if asked for
// during static initialization. The pointer is not owned: an installed probe must outlive its use.
NetworkProbe*& installed() {
    static NetworkProbe* probe = nullptr;
    return probe;
}

}  // namespace

NetworkProbe& NetworkProbe::current() {
    static DeviceProbe device;
    return installed() ? *installed() : device;
}

void NetworkProbe::install(NetworkProbe* probe) { installed() = probe; }

}  // namespace kz
