/*
 * An acceptor thread hands each connection to a thread of its own, which reads one request,
 * answers it from the stored files and the current fault, and closes. The test changes files and
 * faults while those threads run, so they share one mutex with the log of ranges and the list of
 * threads; the stop flag and the byte counter are atomics. A handler copies what it needs under
 * the lock and sends without it, so a stalled client holds up neither the test nor other
 * connections.
 */
#pragma once
// A small HTTP/1.1 file server on 127.0.0.1 (a free port) for download tests. It answers GET
// with the file's bytes, honours "Range: bytes=N-" (206, or 416 past the end) and can misbehave
// on purpose: answer 500, close the connection after a number of bytes (every time or only
// once), stop sending after a number of bytes while keeping the connection open, or flip a byte.
// One thread per connection; everything stops when the server is destroyed.
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kz::test {

class LoopbackHttpServer {
public:
    enum class Fault { None, Status500, CloseAfter, CloseOnceAfter, StallAfter, FlipByte };

    LoopbackHttpServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one, for
        // baseUrl().
        a.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, when the socket already listens and the port is known, so a client may
        // connect as soon as the constructor returns.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackHttpServer() {
        // The order matters: once the acceptor has been joined no connection can be added, so the
        // list taken below is complete. The handlers are joined outside the lock because they may
        // still need it to finish.
        stop_ = true;
        acceptor_.join();
        std::vector<std::thread> conns;
        {
            std::lock_guard g(lock_);
            conns.swap(connections_);
        }
        for (auto& t : conns) t.join();
        ::close(listen_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Names have no leading slash, matching the path that handle() looks up; serving a name again
    // replaces its bytes for later requests.
    void serve(const std::string& name, std::string bytes) {
        std::lock_guard g(lock_);
        files_[name] = std::move(bytes);
    }
    // The fault stays for all later requests, except CloseOnceAfter, which the next one uses up.
    // atByte counts from the start of the file, also for a ranged request.
    void setFault(Fault f, std::size_t atByte = 0) {
        std::lock_guard g(lock_);
        fault_ = f;
        faultAt_ = atByte;
    }
    // The Range header of every request so far ("" when it had none), in order.
    std::vector<std::string> ranges() const {
        std::lock_guard g(lock_);
        return ranges_;
    }
    // Counts header bytes as well as body bytes, since both go through sendAll().
    std::size_t bytesSent() const { return sent_.load(); }

private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // The 20 ms timeout bounds how long the destructor waits for this loop to see stop_.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) continue;
            std::lock_guard g(lock_);
            connections_.emplace_back([this, c] {
                handle(c);
                ::close(c);
            });
        }
    }

    bool sendAll(int c, const char* p, std::size_t n) {
        while (n > 0) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
            // connection closed by the client into an error return; otherwise SIGPIPE would end
            // the test process.
            const ssize_t w = ::send(c, p, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            p += w;
            n -= static_cast<std::size_t>(w);
            sent_ += static_cast<std::size_t>(w);
        }
        return true;
    }

    void handle(int c) {
        std::string request;
        char buf[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // A request may arrive in pieces, so reading goes on until the blank line that ends the
        // headers, with a deadline for a client that never sends it.
        while (request.find("\r\n\r\n") == std::string::npos && !stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0) return;
            request.append(buf, static_cast<std::size_t>(r));
        }
        const auto sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return;
        // Skips the space and the slash: in "GET /a.kzpack HTTP/1.1" the spaces are at 3 and 13,
        // so 8 characters from 5 give "a.kzpack".
        const std::string path = request.substr(sp1 + 2, sp2 - sp1 - 2);
        std::string range;
        std::size_t from = 0;
        if (auto at = request.find("\r\nRange: bytes="); at != std::string::npos) {
            // 15 is the length of the searched text. "Range: bytes=100-" leaves "100-", which is
            // what ranges() reports, and stoull stops at the dash, giving 100.
            range = request.substr(at + 15, request.find("\r\n", at + 2) - at - 15);
            from = std::stoull(range);
        }
        std::string body;
        bool found = false;
        Fault fault;
        std::size_t faultAt;
        {
            std::lock_guard g(lock_);
            // Logged before the answer is chosen, so requests that end in an error are in ranges()
            // too.
            ranges_.push_back(range);
            if (auto it = files_.find(path); it != files_.end()) found = true, body = it->second;
            fault = fault_;
            faultAt = faultAt_;
            // Cleared under the same lock that copied it, so exactly one request gets the cut even
            // when several arrive together.
            if (fault_ == Fault::CloseOnceAfter) fault_ = Fault::None;
        }
        auto head = [&](const std::string& status, std::size_t length, const std::string& extra = "") {
            const std::string h = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(length) +
                                  "\r\nConnection: close\r\n" + extra + "\r\n";
            return sendAll(c, h.data(), h.size());
        };
        if (fault == Fault::Status500) return void(head("500 Internal Server Error", 0));
        if (!found) return void(head("404 Not Found", 0));
        if (from > 0 && from >= body.size())
            return void(head("416 Range Not Satisfiable", 0, "Content-Range: bytes */" + std::to_string(body.size()) + "\r\n"));
        // Changes this request's copy only; the stored file stays intact. A range starting after
        // the flipped byte arrives unchanged.
        if (fault == Fault::FlipByte && faultAt < body.size()) body[faultAt] = static_cast<char>(body[faultAt] ^ 0x5a);
        if (from > 0) {
            if (!head("206 Partial Content", body.size() - from,
                      "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                          std::to_string(body.size()) + "\r\n"))
                return;
        } else if (!head("200 OK", body.size())) {
            return;
        }
        std::size_t end = body.size();
        const bool cut = fault == Fault::CloseAfter || fault == Fault::CloseOnceAfter || fault == Fault::StallAfter;
        // With 1000 bytes and a cut at 400, a request from 0 gets bytes 0 to 399, and one from 600
        // gets headers only. Content-Length still states the full remainder, so the client can
        // tell that the body is short.
        if (cut && faultAt > from) end = std::min(end, faultAt);
        else if (cut) end = from;
        if (!sendAll(c, body.data() + from, end - from)) return;
        if (fault == Fault::StallAfter)  // hold the connection open, sending nothing, until the client gives up
            while (!stop_) {
                pollfd p{c, POLLIN, 0};
                // A readable socket whose recv gives 0 or an error means the client has gone; data
                // that still arrives is dropped.
                if (::poll(&p, 1, 20) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) break;
            }
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread acceptor_;
    mutable std::mutex lock_;
    std::vector<std::thread> connections_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> ranges_;
    Fault fault_ = Fault::None;
    std::size_t faultAt_ = 0;
};

}  // namespace kz::test
