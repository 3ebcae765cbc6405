#pragma once
// A ping of a numeric IPv4 or IPv6 address ("127.0.0.1", "::1"): one ICMP echo request, sent
// and awaited on a small worker thread of its own. Game code polls isDone() and time() each
// frame on its own thread; both read atomics, so no locks are involved.
//
// Names are never looked up (no DNS): anything but a numeric address is refused at once. The
// request goes through an unprivileged ICMP datagram socket, which the system must allow
// (Linux: net.ipv4.ping_group_range; Android allows it); where it does not, the ping is done at
// once with no answer and status() says why. Destroying a ping stops its thread promptly.
#include <memory>
#include <string>
#include <string_view>

namespace kz {

class Ping {
public:
    enum class Status {
        Pending,      // waiting for the answer
        Answered,     // time() is the round trip
        NoAnswer,     // no answer within the timeout, or the network refused the request
        Refused,      // not a numeric address: nothing was sent
        Unsupported,  // this system does not allow unprivileged ping sockets: nothing was sent
    };

    // Sends at once; gives up after timeoutSeconds without an answer.
    explicit Ping(std::string_view address, double timeoutSeconds = 4.0);
    ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    const std::string& address() const;
    bool isDone() const;
    // The round trip in whole milliseconds (0 or more), or -1 while pending and when no answer came.
    int time() const;
    Status status() const;

    // Whether text is an address a ping accepts.
    static bool isNumericAddress(std::string_view text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::string_view toString(Ping::Status status);

}  // namespace kz
