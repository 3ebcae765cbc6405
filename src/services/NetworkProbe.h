#pragma once
// What the connectivity check asks of the device: how it is connected now, and a ping of a
// numeric address polled each frame. The device's own probe wraps the platform's reachability
// and ping; tests install a scripted one.
#include "platform/app/Reachability.h"

#include <memory>
#include <string_view>

namespace kz {

class PingRequest {
public:
    virtual ~PingRequest() = default;
    virtual bool isDone() const = 0;
    // Round trip in milliseconds (0 or more), negative while pending or without an answer.
    virtual int time() const = 0;
};

class NetworkProbe {
public:
    virtual ~NetworkProbe() = default;
    virtual NetworkReachability reachability() = 0;
    virtual std::unique_ptr<PingRequest> ping(std::string_view address, double timeoutSeconds) = 0;

    // The probe in use: the device's own unless one was installed (nullptr puts it back).
    static NetworkProbe& current();
    static void install(NetworkProbe* probe);
};

}  // namespace kz
