#pragma once
#include "platform/core/JsonFwd.h"

#include <nlohmann/json.hpp>
