#pragma once
// The JSON value type by name only, for headers that pass it along without reading it. A
// source that builds or reads JSON includes platform/core/Json.h.
#include <nlohmann/json_fwd.hpp>

namespace kz {
// Objects keep their keys in the order written, so dumps list fields in declaration order.
using Json = nlohmann::ordered_json;
}
