/*
 * Sends one ICMP echo request and waits for its matching reply on a worker thread. The constructor
 * parses the address, opens the socket and the wake descriptor, and starts the worker last; if a
 * step fails it records the final status itself and no thread exists. The worker publishes its
 * result through two atomics that the getters read. The destructor wakes the worker, joins it, and
 * only then closes the descriptors.
 */
#include "platform/app/Ping.h"

#include "platform/core/Log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

namespace kz {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kEchoRequest4 = 8, kEchoReply4 = 0;
constexpr std::uint8_t kEchoRequest6 = 128, kEchoReply6 = 129;
constexpr size_t kHeader = 8;   // type, code, checksum, identifier, sequence
// Room for the 4-byte cookie four times over; with the header a request is 24 bytes.
constexpr size_t kPayload = 16;

// Each ping carries its own sequence number and cookie, so a late answer to an earlier ping
// (the kernel routes answers by the socket's identifier, which a new socket may reuse) is not
// taken for this one's.
std::atomic<std::uint32_t> nextSequence{1};

// A parsed address in the form sendto takes; length is the size of the IPv4 or IPv6 structure
// actually stored in address.
struct Target {
    int family = 0;
    sockaddr_storage address{};
    socklen_t length = 0;
};

// Tries IPv4 first, then IPv6, and writes t only on success.
bool parseNumeric(std::string_view text, Target& t) {
    // INET6_ADDRSTRLEN counts the terminating null, so text of that length cannot be a valid
    // address.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return false;
    const std::string s(text);
    sockaddr_in in{};
    if (inet_pton(AF_INET, s.c_str(), &in.sin_addr) == 1) {
        in.sin_family = AF_INET;
        t.family = AF_INET;
        std::memcpy(&t.address, &in, sizeof in);
        t.length = sizeof in;
        return true;
    }
    sockaddr_in6 in6{};
    if (inet_pton(AF_INET6, s.c_str(), &in6.sin6_addr) == 1) {
        in6.sin6_family = AF_INET6;
        t.family = AF_INET6;
        std::memcpy(&t.address, &in6, sizeof in6);
        t.length = sizeof in6;
        return true;
    }
    return false;
}

}  // namespace

// State shared by the owner and the worker. The worker uses it by reference, so it must stay alive
// until the thread is joined.
struct Ping::Impl {
    std::string address;
    std::atomic<Status> status{Status::Pending};
    std::atomic<int> timeMs{-1};
    int sock = -1;
    int wake = -1;  // eventfd: the destructor's "stop now"
    std::thread worker;

    // The time is stored before the status, and the status with release order, so a reader that
    // sees Answered through an acquire load also sees its time.
    void finish(Status s, int ms = -1) {
        timeMs.store(ms, std::memory_order_relaxed);
        status.store(s, std::memory_order_release);
    }

    void run(Target target, double timeoutSeconds, std::uint16_t sequence, std::uint32_t cookie) {
        const bool v6 = target.family == AF_INET6;
        unsigned char packet[kHeader + kPayload] = {};
        packet[0] = v6 ? kEchoRequest6 : kEchoRequest4;
        // Checksum and identifier are filled in by the kernel for ping sockets.
        packet[6] = static_cast<unsigned char>(sequence >> 8);
        // High byte first, then low: sequence 258 goes out as 1, 2.
        packet[7] = static_cast<unsigned char>(sequence & 0xff);
        // Writes the cookie low byte first and repeats it every four bytes.
        for (size_t i = 0; i < kPayload; ++i) packet[kHeader + i] = static_cast<unsigned char>(cookie >> (8 * (i % 4)));

        const auto sent = Clock::now();
        if (sendto(sock, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target.address), target.length) < 0)
            return finish(Status::NoAnswer);
        const auto deadline = sent + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));

        unsigned char reply[512];
        for (;;) {
            // The time left is worked out afresh on each pass, so unrelated packets don't extend
            // the deadline. The wait is rounded up: 0.3 ms left becomes 1 ms, where 0 would make
            // poll return at once and the loop spin.
            const auto now = Clock::now();
            // With a timeout of 0 the request is still sent, but the ping ends here on the first
            // pass.
            if (now >= deadline) return finish(Status::NoAnswer);
            // At most a second at a time, so a very long timeout cannot overflow the wait.
            const int waitMs = static_cast<int>(
                std::ceil(std::min(1000.0, std::chrono::duration<double, std::milli>(deadline - now).count())));
            pollfd fds[2] = {{sock, POLLIN, 0}, {wake, POLLIN, 0}};
            const int n = poll(fds, 2, waitMs);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return finish(Status::NoAnswer);
            // Checked before the socket, so destruction wins over a reply that arrives together
            // with it. The status stays Pending.
            if (fds[1].revents) return;  // the ping is being destroyed
            // Also the path when poll times out with n at 0; the deadline test above then decides.
            if (!fds[0].revents) continue;
            const ssize_t got = recv(sock, reply, sizeof reply, 0);
            const auto arrived = Clock::now();
            if (got < 0) {
                // Nothing could be read after all, so go back to waiting instead of ending the
                // ping.
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
                return finish(Status::NoAnswer);  // e.g. host or network unreachable
            }
            // A datagram ICMP socket hands over the ICMP message without the IP header.
            if (static_cast<size_t>(got) < sizeof packet) continue;
            // The length test above ensures that the bytes compared from here on were really
            // received.
            if (reply[0] != (v6 ? kEchoReply6 : kEchoReply4)) continue;
            // Bytes 6 and 7 hold the sequence. The identifier in bytes 4 and 5 isn't compared,
            // since the kernel chose it and packet still has zeros there.
            if (std::memcmp(reply + 6, packet + 6, 2) != 0) continue;
            // The sequence has only 16 bits and repeats after 65536 pings; the cookie comes from
            // the full 32-bit counter and tells those apart.
            if (std::memcmp(reply + kHeader, packet + kHeader, kPayload) != 0) continue;
            // Whole milliseconds, rounded down: 0.7 ms gives 0, which is a valid answer, while -1
            // means there is none.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(arrived - sent).count();
            return finish(Status::Answered, static_cast<int>(ms));
        }
    }
};

bool Ping::isNumericAddress(std::string_view text) {
    Target t;
    return parseNumeric(text, t);
}

Ping::Ping(std::string_view address, double timeoutSeconds) : impl_(std::make_unique<Impl>()) {
    Impl& im = *impl_;
    im.address = std::string(address);
    Target target;
    if (!parseNumeric(address, target)) {
        log::warning("Ping of \"{}\" refused: only numeric IPv4 or IPv6 addresses are pinged (no name look-ups)",
                     address);
        im.finish(Status::Refused);
        return;
    }
    const int protocol = target.family == AF_INET6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP);
    im.sock = socket(target.family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (im.sock < 0) {
        // Saved at once, because later calls such as logging may change errno.
        const int err = errno;
        if (err == EACCES || err == EPERM || err == EPROTONOSUPPORT || err == EAFNOSUPPORT || err == ESOCKTNOSUPPORT) {
            static std::atomic<bool> told{false};
            // exchange returns the old value, so only the first ping in the process to get here
            // logs this.
            if (!told.exchange(true))
                log::warning("This system does not allow unprivileged ping sockets ({}); pings get no answer",
                             std::strerror(err));
            im.finish(Status::Unsupported);
        } else {
            log::warning("Ping of {}: no socket ({})", im.address, std::strerror(err));
            im.finish(Status::NoAnswer);
        }
        return;
    }
    im.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (im.wake < 0) {
        log::warning("Ping of {}: {}", im.address, std::strerror(errno));
        im.finish(Status::NoAnswer);
        return;
    }
    const std::uint32_t n = nextSequence.fetch_add(1);
    const std::uint16_t sequence = static_cast<std::uint16_t>(n);
    // The multiplier is odd, so different counter values give different cookies within a process;
    // the process id varies them between processes.
    const std::uint32_t cookie = n * 2654435761u ^ static_cast<std::uint32_t>(getpid());
    // NaN, infinite, zero and negative timeouts all become 0.
    const double timeout = std::isfinite(timeoutSeconds) && timeoutSeconds > 0 ? timeoutSeconds : 0;
    // Started last because run reads the sockets and address state set up above. Capturing im by
    // reference works because Impl lives on the heap until the destructor has joined the thread.
    im.worker = std::thread([&im, target, timeout, sequence, cookie] { im.run(target, timeout, sequence, cookie); });
}

Ping::~Ping() {
    Impl& im = *impl_;
    if (im.worker.joinable()) {
        const std::uint64_t one = 1;
        // The worker never reads the eventfd, so it stays readable once written: a worker that has
        // not reached poll yet still sees the signal.
        [[maybe_unused]] ssize_t w = write(im.wake, &one, sizeof one);
        im.worker.join();
    }
    // Closed only after the join, as the worker polls both descriptors until it ends. A value of
    // -1 means it was never opened.
    if (im.wake >= 0) close(im.wake);
    if (im.sock >= 0) close(im.sock);
}

const std::string& Ping::address() const { return impl_->address; }
bool Ping::isDone() const { return impl_->status.load(std::memory_order_acquire) != Status::Pending; }
int Ping::time() const {
    // The status is loaded first, with acquire, to pair with the release store in finish.
    return impl_->status.load(std::memory_order_acquire) == Status::Answered ? impl_->timeMs.load(std::memory_order_relaxed)
                                                                           : -1;
}
Ping::Status Ping::status() const { return impl_->status.load(std::memory_order_acquire); }

std::string_view toString(Ping::Status s) {
    switch (s) {
        case Ping::Status::Pending: return "Pending";
        case Ping::Status::Answered: return "Answered";
        case Ping::Status::NoAnswer: return "NoAnswer";
        case Ping::Status::Refused: return "Refused";
        case Ping::Status::Unsupported: return "Unsupported";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

}  // namespace kz
