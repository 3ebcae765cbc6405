#pragma once
// Network reachability: whether the device is on a local-area network (Wi-Fi, cable), only on a
// carrier data network, or on none. On Linux it is read from the network interfaces
// (getifaddrs): an interface that is up, has a carrier and holds an address that is neither
// loopback nor link-local counts; cellular modems (wwan*, ww*, rmnet*, ccmni*) count as the
// carrier network, every other interface as the local network.
#include <string>
#include <string_view>
#include <vector>

namespace kz {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

std::string_view toString(NetworkReachability r);

struct NetworkInterface {
    std::string name;
    bool up = false;        // switched on and with a carrier (IFF_UP and IFF_RUNNING)
    bool loopback = false;
    bool routable = false;  // has an IPv4 or IPv6 address that is not loopback or link-local
};

// The best connection among the interfaces: a local network beats a carrier network.
NetworkReachability reachabilityOf(const std::vector<NetworkInterface>& interfaces);

// Whether an interface name is a cellular modem's.
bool isCellularInterface(std::string_view name);

// This machine's interfaces now, one entry per name (empty when they cannot be read).
std::vector<NetworkInterface> networkInterfaces();

}  // namespace kz
