/*
 * Writes a run's events as lines of JSON; until open() succeeds, write() does nothing, so callers
 * need no check of their own.
 */
#include "platform/runner/Trace.h"

#include "platform/core/Engine.h"

#include <cerrno>
#include <cstring>

namespace kz {

Trace::~Trace() {
    if (file_) std::fclose(file_);
}

bool Trace::open(const std::filesystem::path& file, std::string& error) {
    file_ = std::fopen(file.c_str(), "w");
    if (!file_) {
        error = "cannot write the trace file " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void Trace::write(std::string_view event, Json fields) {
    if (!file_ || writing_) return;
    writing_ = true;
    Json line = Json::object();
    if (Engine::exists()) {
        const TimeState& t = Engine::current().time();
        line["frame"] = t.frameCount;
        line["time"] = t.time;
        line["unscaledTime"] = t.unscaledTime;
    }
    line["event"] = std::string(event);
    // Copied last, so a field named like a stamp, such as "time", replaces it.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = *it;
    // Indent -1 keeps the object on one line; bad UTF-8 is replaced, as a throw here would leave
    // writing_ set and silence later events.
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);  // a crash keeps everything up to the crash
    writing_ = false;
}

}  // namespace kz
