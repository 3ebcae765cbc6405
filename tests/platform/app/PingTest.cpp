// The ping: loopback only, and addresses that must be refused before anything is sent.
#include "platform/app/Ping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kz;

namespace {

// Polls as game code does, once a "frame", until the ping is done (its own timeout ends it).
void waitDone(const Ping& p) {
    while (!p.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(PingTest, LoopbackAnswersWithARoundTrip) {
    Ping p("127.0.0.1", 3.0);
    if (p.status() == Ping::Status::Unsupported)
        GTEST_SKIP() << "this kernel forbids unprivileged ICMP sockets (net.ipv4.ping_group_range)";
    EXPECT_EQ(p.address(), "127.0.0.1");
    waitDone(p);
    EXPECT_EQ(p.status(), Ping::Status::Answered) << toString(p.status());
    EXPECT_GE(p.time(), 0);
}

TEST(PingTest, EverythingButANumericAddressIsRefusedAtOnce) {
    for (const char* address : {"localhost", "", "127.0.0.1 ", " 127.0.0.1", "127.1", "1.2.3", "256.0.0.1",
                                "http://127.0.0.1", "127.0.0.1:80", "::1%lo", "kozmik.example"}) {
        EXPECT_FALSE(Ping::isNumericAddress(address)) << '"' << address << '"';
        Ping p(address);
        EXPECT_TRUE(p.isDone()) << address;
        EXPECT_EQ(p.status(), Ping::Status::Refused) << address;
        EXPECT_EQ(p.time(), -1) << address;
    }
    EXPECT_TRUE(Ping::isNumericAddress("127.0.0.1"));
    EXPECT_TRUE(Ping::isNumericAddress("::1"));
}

TEST(PingTest, APingDroppedWhileWaitingStopsItsThread) {
    for (int i = 0; i < 20; ++i) {
        Ping p("127.0.0.1", 60.0);
        if (p.status() == Ping::Status::Unsupported) GTEST_SKIP() << "no unprivileged ICMP sockets here";
    }  // each destructor wakes and joins its worker, answered or not; a hang here is the fault
}
