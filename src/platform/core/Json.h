#pragma once
#include <nlohmann/json.hpp>

namespace kz {
// Objects keep their keys in the order written, so dumps list fields in declaration order.
using Json = nlohmann::ordered_json;
}
