#pragma once
// The platform log: every error, warning and info line of the game goes through here.
// Lines go to stderr and to every attached sink (tests read them back, the runner traces them).
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

enum class LogLevel { Info, Warning, Error };

std::string_view toString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {

using Sink = std::function<void(const LogLine&)>;

void write(LogLevel level, std::string text);

// Returns an id for removeSink. Sinks run in the order they were added.
int addSink(Sink sink);
void removeSink(int id);

// Lines below this level are not printed to stderr (sinks still get them). Default: Info.
void setStderrLevel(LogLevel level);

template <typename... Args>
void info(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void warning(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void error(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

// Keeps every line logged while it lives; tests use it to check what was reported.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(LogLevel level, std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    int sink_ = -1;
    std::vector<LogLine> lines_;
};

}  // namespace log
}  // namespace kz
