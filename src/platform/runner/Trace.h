#pragma once
// The run's trace: one JSON object per line as things happen, each stamped with the frame
// number, game time and unscaled time. Tests read it to check what happened and when.
#include "platform/core/Json.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace kz {

class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool open(const std::filesystem::path& file, std::string& error);
    bool isOpen() const { return file_ != nullptr; }

    // Adds "frame", "time", "unscaledTime" and "event" to the fields and writes the line.
    void write(std::string_view event, Json fields);

private:
    std::FILE* file_ = nullptr;
    bool writing_ = false;  // a log line raised while writing is not traced again
};

}  // namespace kz
