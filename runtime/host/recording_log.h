// The engine's log: keeps every line in memory (tests and the simulator read them back), tells
// listeners about each line as it is written, and optionally echoes lines to standard error.
// Main thread only, like every log write.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace cb::runtime {

struct LogLine {
    LogLevel level = LogLevel::info;
    std::string text;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

class RecordingLog : public Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    // With `echo_to_stderr`, every line of at least `echo_level` is also printed to standard error
    // as "[level] text" (every line is still kept and heard).
    explicit RecordingLog(bool echo_to_stderr = false, LogLevel echo_level = LogLevel::info)
        : echo_(echo_to_stderr), echo_level_(echo_level) {}

    void write(LogLevel level, std::string_view text) override;

    // Every line written since construction or the last clear(), oldest first.
    [[nodiscard]] const std::vector<LogLine>& lines() const { return lines_; }
    // Forgets the kept lines; listeners stay registered.
    void clear() { lines_.clear(); }
    // Whether some kept line contains `text`.
    [[nodiscard]] bool contains(std::string_view text) const;
    // Whether some kept line of `level` contains `text`.
    [[nodiscard]] bool contains(LogLevel level, std::string_view text) const;
    // How many kept lines have `level`.
    [[nodiscard]] std::size_t count(LogLevel level) const;

    // Listeners run in the order they were added, after the line has been kept.
    void add_listener(Listener listener) { listeners_.push_back(std::move(listener)); }

private:
    bool echo_;
    LogLevel echo_level_;
    std::vector<LogLine> lines_;
    std::vector<Listener> listeners_;
};

}  // namespace cb::runtime
