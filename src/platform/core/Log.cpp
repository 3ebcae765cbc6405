/*
 * Sends each log line to stderr, if its level is high enough, and then to the attached sinks in
 * order. The sink list, the id counter and the stderr level are shared by the whole program and
 * are not locked. Capture is itself a sink, attached for as long as it lives.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace kz {

std::string_view toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

namespace log {
namespace {
struct SinkEntry {
    int id;
    Sink sink;
};
std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> s;
    return s;
}
int nextId = 1;
LogLevel stderrLevel = LogLevel::Info;
}  // namespace

void write(LogLevel level, std::string text) {
    if (level >= stderrLevel) std::fprintf(stderr, "[%s] %s\n", toString(level).data(), text.c_str());
    LogLine line{level, std::move(text)};
    // Copy so a sink may add or remove sinks while being called.
    auto current = sinks();
    // A sink removed during this loop still gets the current line, and one added during it starts
    // with the next.
    for (auto& s : current) s.sink(line);
}

int addSink(Sink sink) {
    int id = nextId++;
    sinks().push_back({id, std::move(sink)});
    return id;
}

void removeSink(int id) {
    auto& s = sinks();
    std::erase_if(s, [id](const SinkEntry& e) { return e.id == id; });
}

void setStderrLevel(LogLevel level) { stderrLevel = level; }

Capture::Capture() {
    // The sink holds this, so the destructor has to detach it before lines_ goes away.
    sink_ = addSink([this](const LogLine& l) { lines_.push_back(l); });
}
Capture::~Capture() { removeSink(sink_); }

bool Capture::contains(LogLevel level, std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace log
}  // namespace kz
