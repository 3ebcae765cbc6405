/*
 * Hands out the object that creates ping requests. PingProbe::current() looks up the installed
 * pointer on each call and falls back to a shared DeviceProbe, whose requests each own a platform
 * Ping.
 */
#include "services/PingProbe.h"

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

class DeviceProbe : public PingProbe {
public:
    std::unique_ptr<PingRequest> ping(std::string_view address, double timeoutSeconds) override {
        return std::make_unique<DevicePing>(address, timeoutSeconds);
    }
};

// Returns a reference to the pointer, so install() can assign through it. Nothing here deletes the
// probe, so its owner must keep it alive while installed.
PingProbe*& installed() {
    static PingProbe* probe = nullptr;
    return probe;
}

}  // namespace

PingProbe& PingProbe::current() {
    static DeviceProbe device;
    return installed() ? *installed() : device;
}

void PingProbe::install(PingProbe* probe) { installed() = probe; }

}  // namespace kz
