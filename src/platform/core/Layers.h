#pragma once
// Named layers (up to 32). Objects carry a layer index; scene data, queries and the collision
// matrix name layers. The names come from content/layers.json at start; the built-in
// defaults cover the layers every scene uses.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class Layers {
public:
    static constexpr int kMax = 32;

    // The index of a layer name, if the name is known.
    static std::optional<int> index(std::string_view name);
    // The name of an index ("" when unnamed).
    static std::string_view name(int index);
    // A bit mask of the named layers; unknown names are logged as warnings and ignored.
    static std::uint32_t mask(const std::vector<std::string>& names);
    // The same for a list written in the code (mask({"Player", "Enemy"})), making no strings:
    // cheap enough to call every frame.
    static std::uint32_t mask(std::initializer_list<std::string_view> names);
    // Replaces the table (index = position; "" leaves a slot unnamed). False if it is too long
    // or names a layer twice; the table is then unchanged.
    static bool set(const std::vector<std::string>& names, std::string& error);
    static const std::vector<std::string>& all();
};

}  // namespace kz
