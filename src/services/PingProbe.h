#pragma once
// The ping the connectivity check sends: a request to a numeric address, polled each frame. The
// device's own wraps the platform's ping; tests install a scripted one. (How the device is
// connected comes from Application::internetReachability, which tests set there.)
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

class PingProbe {
public:
    virtual ~PingProbe() = default;
    virtual std::unique_ptr<PingRequest> ping(std::string_view address, double timeoutSeconds) = 0;

    // The probe in use: the device's own unless one was installed (nullptr puts it back).
    static PingProbe& current();
    static void install(PingProbe* probe);
};

}  // namespace kz
