// Network reachability from the interfaces, the set value and the source. Nothing here depends
// on this machine's network: the interfaces are made up, and the real ones are only listed.
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <set>

using namespace kz;

namespace {

// Checks how a list of network interfaces becomes one reachability value, and which input
// Application listens to. A set value comes before the interface source, and without either the
// answer here is NotReachable. Both are static state, so the destructor removes them after each
// test.
class Reachability : public ::testing::Test {
protected:
    ~Reachability() override {
        Application::clearInternetReachability();
        Application::setNetworkInterfaceSource({});
    }
};

constexpr auto None = NetworkReachability::NotReachable;
constexpr auto Carrier = NetworkReachability::ReachableViaCarrierDataNetwork;
constexpr auto Lan = NetworkReachability::ReachableViaLocalAreaNetwork;

// The arguments are not in the order of the struct: routable comes third here but last in
// NetworkInterface, after loopback. Both are bools, so a mix-up would compile.
NetworkInterface iface(const char* name, bool up, bool routable, bool loopback = false) {
    return {name, up, loopback, routable};
}

}  // namespace

TEST_F(Reachability, TheBestInterfaceDecides) {
    struct Case {
        const char* what;
        std::vector<NetworkInterface> interfaces;
        NetworkReachability expected;
    };
    // An interface counts only when it is up, routable and not loopback. Names tell the kind:
    // wwan0, rmnet_data0 and wwp0s20u4 are carrier data, eth0 and wlan0 local network. With both
    // kinds usable, local network wins.
    const Case cases[] = {
        {"nothing", {}, None},
        {"loopback only", {iface("lo", true, true, true)}, None},
        {"cable up", {iface("lo", true, true, true), iface("eth0", true, true)}, Lan},
        {"Wi-Fi up", {iface("wlan0", true, true)}, Lan},
        {"cable without carrier", {iface("eth0", false, true)}, None},
        {"cable up but only link-local", {iface("eth0", true, false)}, None},
        {"modem only", {iface("wwan0", true, true)}, Carrier},
        {"phone's mobile data", {iface("rmnet_data0", true, true)}, Carrier},
        {"modem and Wi-Fi", {iface("wwp0s20u4", true, true), iface("wlan0", true, true)}, Lan},
        {"modem down", {iface("wwan0", false, true)}, None},
    };
    for (const Case& c : cases) EXPECT_EQ(reachabilityOf(c.interfaces), c.expected) << c.what;
}

TEST_F(Reachability, ASetValueWinsThenTheSourceAndWithoutAWindowNothing) {
    EXPECT_EQ(Application::internetReachability(), None) << "no window here: the machine's network is not read";
    Application::setNetworkInterfaceSource([] { return std::vector<NetworkInterface>{iface("wlan0", true, true)}; });
    EXPECT_EQ(Application::internetReachability(), Lan);
    // The source still reports Wi-Fi meanwhile, so clearing the value must bring Lan back.
    Application::setInternetReachability(Carrier);
    EXPECT_EQ(Application::internetReachability(), Carrier);
    Application::clearInternetReachability();
    EXPECT_EQ(Application::internetReachability(), Lan);
    Application::setNetworkInterfaceSource({});
    EXPECT_EQ(Application::internetReachability(), None);
    EXPECT_EQ(toString(Lan), "ReachableViaLocalAreaNetwork");
}

TEST_F(Reachability, TheMachinesInterfacesAreListedOncePerName) {
    std::set<std::string> names;
    for (const auto& i : networkInterfaces()) {
        EXPECT_FALSE(i.name.empty());
        EXPECT_TRUE(names.insert(i.name).second) << i.name << " listed twice";
        if (i.loopback) {
            // A list of just the real loopback interface must not count as a connection, whatever
            // its other flags say.
            EXPECT_EQ(reachabilityOf({i}), None) << i.name;
        }
    }
}
