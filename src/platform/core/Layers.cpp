/*
 * Translates between layer names and indices through one shared table, in which a name's position
 * is its index. Masks are built by looking up each name with index, and set replaces the whole
 * table. Views returned by name point into that table, so they must not be kept across a call to
 * set.
 */
#include "platform/core/Layers.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace kz {

namespace {
std::vector<std::string>& table() {
    static std::vector<std::string> names = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    return names;
}
}  // namespace

std::optional<int> Layers::index(std::string_view name) {
    // Unnamed slots hold "", so without this check an empty name would match slot 3 of the
    // defaults.
    if (name.empty()) return std::nullopt;
    const auto& t = table();
    auto it = std::find(t.begin(), t.end(), name);
    if (it == t.end()) return std::nullopt;
    return static_cast<int>(it - t.begin());
}

std::string_view Layers::name(int index) {
    const auto& t = table();
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[index];
}

namespace {
template <typename Names>
std::uint32_t maskOf(const Names& names) {
    std::uint32_t m = 0;
    for (const auto& n : names) {
        // "Water" at index 4 sets bit 4, value 16. The limit of 32 names in set keeps the shift in
        // range.
        if (auto i = Layers::index(n)) m |= 1u << *i;
        else log::warning("Unknown layer \"{}\" in a layer mask", n);
    }
    return m;
}
}  // namespace

std::uint32_t Layers::mask(const std::vector<std::string>& names) { return maskOf(names); }

std::uint32_t Layers::mask(std::initializer_list<std::string_view> names) { return maskOf(names); }

bool Layers::set(const std::vector<std::string>& names, std::string& error) {
    if (names.size() > kMax) {
        error = fmt::format("{} layers named; at most {} are possible", names.size(), kMax);
        return false;
    }
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (!names[i].empty() && names[i] == names[j]) {
                error = fmt::format("layer \"{}\" is named twice (slots {} and {})", names[i], i, j);
                return false;
            }
    // Reached only after both checks, so a refused list changes nothing.
    table() = names;
    return true;
}

const std::vector<std::string>& Layers::all() { return table(); }

}  // namespace kz
