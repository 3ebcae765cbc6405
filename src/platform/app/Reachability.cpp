/*
 * Lists the machine's network interfaces with their flags and addresses, then reduces the list to
 * one verdict: local network, carrier network or none. The reading step merges the system's
 * per-address records into one entry per interface name. The verdict step looks only at that list,
 * so it can be given any set of interfaces without asking the system.
 */
#include "platform/app/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kz {

namespace {

bool routableAddress(const sockaddr* a) {
    if (!a) return false;
    if (a->sa_family == AF_INET) {
        sockaddr_in in{};
        std::memcpy(&in, a, sizeof in);
        const std::uint32_t ip = ntohl(in.sin_addr.s_addr);
        if (ip == 0) return false;
        if ((ip >> 24) == 127) return false;          // 127.0.0.0/8 loopback
        if ((ip >> 16) == 0xA9FE) return false;       // 169.254.0.0/16 link-local
        return true;
    }
    if (a->sa_family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, a, sizeof in6);
        const in6_addr& ip = in6.sin6_addr;
        if (IN6_IS_ADDR_UNSPECIFIED(&ip) || IN6_IS_ADDR_LOOPBACK(&ip) || IN6_IS_ADDR_LINKLOCAL(&ip)) return false;
        return true;
    }
    return false;  // AF_PACKET and others: no address
}

}  // namespace

std::string_view toString(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "?";
}

bool isCellularInterface(std::string_view name) {
    for (std::string_view prefix : {"ww", "rmnet", "ccmni"})
        if (name.starts_with(prefix)) return true;
    return false;
}

NetworkReachability reachabilityOf(const std::vector<NetworkInterface>& interfaces) {
    auto r = NetworkReachability::NotReachable;
    for (const auto& i : interfaces) {
        if (!i.up || i.loopback || !i.routable) continue;
        // A local interface settles the answer at once, while a cellular one is only remembered,
        // so {wwan0, eth0} and {eth0, wwan0} both give the local network.
        if (!isCellularInterface(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
        r = NetworkReachability::ReachableViaCarrierDataNetwork;
    }
    return r;
}

std::vector<NetworkInterface> networkInterfaces() {
    std::vector<NetworkInterface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        // getifaddrs yields one record per address, so an interface with an IPv4 and an IPv6
        // address appears more than once; its flags are OR-ed into one entry.
        auto it = std::find_if(out.begin(), out.end(), [&](const NetworkInterface& i) { return i.name == a->ifa_name; });
        if (it == out.end()) {
            out.push_back({a->ifa_name});
            // push_back may move the vector's storage, so the iterator is taken anew.
            it = out.end() - 1;
        }
        it->up = it->up || ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING));
        it->loopback = it->loopback || (a->ifa_flags & IFF_LOOPBACK);
        it->routable = it->routable || routableAddress(a->ifa_addr);
    }
    freeifaddrs(list);
    return out;
}

}  // namespace kz
