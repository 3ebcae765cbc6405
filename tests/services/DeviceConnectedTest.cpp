// The connectivity check against a scripted network: what counts as internet, when an
// unanswered ping turns the flag off, what is logged, and that a paused game checks nothing.
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "services/DeviceConnected.h"
#include "services/PingProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace kz;

namespace {

// Pings the test answers or not; it records every ping sent. (The connection itself is set on
// the application.)
class ScriptedNetwork : public PingProbe {
public:
    // Address and game time of one ping, so that a test can count pings and measure how long the
    // last one has been waiting.
    struct SentPing {
        std::string address;
        double sentAt;
    };
    // Looks at the network's answers flag on each call and keeps no copy from the time of sending,
    // so flipping the flag also answers or silences pings already under way.
    class Request : public PingRequest {
    public:
        explicit Request(ScriptedNetwork& net) : net_(net) {}
        bool isDone() const override { return net_.answers; }
        int time() const override { return net_.answers ? 12 : -1; }

    private:
        ScriptedNetwork& net_;
    };

    // Records the ping before handing back its request. The second argument is ignored, so giving
    // up on a silent ping is left to the code under test.
    std::unique_ptr<PingRequest> ping(std::string_view address, double) override {
        sent.push_back({std::string(address), Time::time()});
        return std::make_unique<Request>(*this);
    }

    bool answers = true;
    std::vector<SentPing> sent;
};

class Connectivity : public ::testing::Test {
protected:
    // The connection and the scripted network are in place before the monitor exists, and its
    // address is set before any frame runs, so even the first check uses them.
    Connectivity() {
        Application::setInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        PingProbe::install(&network);
        monitor = engine.world().create("DeviceConnected").addComponent<DeviceConnected>();
        monitor->pingAddress = "127.0.0.1";
    }
    // The world is emptied first, so that no component is left to use the probe once it is
    // uninstalled.
    ~Connectivity() override {
        engine.world().destroyAll();
        PingProbe::install(nullptr);
        Application::clearInternetReachability();
    }
    void seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame where a plain cast would cut off: 0.1 s is
        // 6 frames, 3.2 s is 192.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) engine.frame(1.0 / 60.0);
    }
    // Counts lines that equal the text exactly since the fixture was built, so totals add up over
    // all phases of a test.
    int logged(std::string_view text) const {
        return static_cast<int>(std::count_if(capture.lines().begin(), capture.lines().end(),
                                              [&](const LogLine& l) { return l.text == text; }));
    }

    // Members are destroyed in reverse order: declared first, the network outlives the engine and
    // any request that still refers to it.
    ScriptedNetwork network;
    log::Capture capture;
    Engine engine;
    DeviceConnected* monitor = nullptr;
};

TEST_F(Connectivity, AnAnsweredPingOnTheLocalNetworkMeansInternet) {
    seconds(0.1);
    EXPECT_TRUE(DeviceConnected::isInternetAvailable);
    EXPECT_TRUE(monitor->possiblyAvailable());
    ASSERT_FALSE(network.sent.empty());
    EXPECT_EQ(network.sent.front().address, "127.0.0.1");
    EXPECT_EQ(logged("Internet is available! ;)"), 1);
    EXPECT_EQ(logged("Hi"), 1);
    // This makes 3.3 s in all, past the second check at about 3 s and short of a third at about 6
    // s.
    seconds(3.2);
    EXPECT_EQ(network.sent.size(), 2u) << "checked again 3 s later";
    EXPECT_EQ(logged("Internet is available! ;)"), 1) << "only a change is logged";
}

TEST_F(Connectivity, ACarrierNetworkAloneNeverCountsAndSendsNoPing) {
    // The scripted network would answer here, so the flag can only stay off because of the kind of
    // connection.
    Application::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    seconds(10);
    EXPECT_FALSE(DeviceConnected::isInternetAvailable);
    EXPECT_FALSE(monitor->possiblyAvailable());
    EXPECT_TRUE(network.sent.empty());
}

TEST_F(Connectivity, AnUnansweredPingTurnsTheFlagOffTwoSecondsAfterItWasSent) {
    seconds(0.1);
    ASSERT_TRUE(DeviceConnected::isInternetAvailable);
    network.answers = false;
    seconds(3.0);  // the next check's ping goes out now and stays unanswered
    ASSERT_EQ(network.sent.size(), 2u);
    // Taken from the recorded ping, not worked out from the interval, so the 2 s limit can be
    // bracketed closely: one look just after 1.95 s, the next at about 2.05 s.
    const double sentAt = network.sent.back().sentAt;
    while (Time::time() < sentAt + 1.95) engine.frame(1.0 / 60.0);
    EXPECT_TRUE(DeviceConnected::isInternetAvailable) << "still waiting for the answer";
    seconds(0.1);
    EXPECT_FALSE(DeviceConnected::isInternetAvailable) << "2 s without an answer";
    EXPECT_EQ(logged("No Internet :("), 1);
}

TEST_F(Connectivity, LosingTheNetworkLogsOnceUntilTheInternetIsBack) {
    seconds(0.1);
    ASSERT_TRUE(DeviceConnected::isInternetAvailable);
    Application::setInternetReachability(NetworkReachability::NotReachable);
    seconds(10);
    EXPECT_FALSE(DeviceConnected::isInternetAvailable);
    EXPECT_EQ(logged("No Internet :("), 1) << "three checks without a network, one line";
    Application::setInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    seconds(3.1);
    EXPECT_TRUE(DeviceConnected::isInternetAvailable);
    // One line from the start of the test and one from the return of the network.
    EXPECT_EQ(logged("Internet is available! ;)"), 2);
}

TEST_F(Connectivity, APausedGameChecksNothing) {
    // Silent from the start, so that the first ping is still open when time stops.
    network.answers = false;
    seconds(0.1);
    ASSERT_EQ(network.sent.size(), 1u);
    Time::setTimeScale(0);
    // Frames go on running, but game time stands still at scale 0, so the 3 s interval does not
    // pass.
    seconds(10);
    EXPECT_EQ(network.sent.size(), 1u) << "no new check";
    network.answers = true;  // an answer that comes while paused is still taken...
    seconds(0.1);
    // No frame runs between this and the expectation, so the flag must have been set while the
    // game was paused.
    Time::setTimeScale(1);
    EXPECT_TRUE(DeviceConnected::isInternetAvailable) << "...since the ping is polled each frame";
}

TEST(ConnectivitySetting, ThePingAddressComesFromTheContentAndIsLoopbackForTests) {
    // What ships for tests must not send traffic off this machine.
    const std::string address = DeviceConnected::configuredPingAddress();
    EXPECT_TRUE(address == "127.0.0.1" || address == "::1") << address;
}

}  // namespace
