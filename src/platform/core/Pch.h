#pragma once
// The heavy standard and third-party headers that most of the engine and the game include,
// compiled once for every library and program (see kz_use_pch in the root CMakeLists.txt).
// Only headers that change with the system belong here: one of ours would rebuild everything.
// The JSON library is left out: only the sources that read or write JSON include it
// (platform/core/Json.h), and carrying it in every other file costs more than it saves.
#define GLM_ENABLE_EXPERIMENTAL  // as platform/core/Math.h has it
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
