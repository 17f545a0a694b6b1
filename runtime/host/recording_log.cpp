/*
 * Each written line is stored first, then echoed if asked, then passed to the listeners, so a
 * listener that queries the log already finds it. The queries scan the stored lines afresh on each
 * call.
 */
#include "runtime/host/recording_log.h"

#include <algorithm>
#include <cstdio>

namespace cb::runtime {

void RecordingLog::write(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    if (echo_ && level >= echo_level_) {
        const std::string_view name = to_string(level);
        // A string_view need not end in a zero byte, so its length is passed as the precision,
        // which printf takes as an int.
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(text.size()),
                     text.data());
    }
    // A listener may add another listener; indexing keeps that safe, and the new one hears the
    // next line, not this one.
    const std::size_t n = listeners_.size();
    for (std::size_t i = 0; i < n; ++i) listeners_[i](level, text);
}

// The match is case-sensitive, and an empty `text` matches as soon as one line is kept.
bool RecordingLog::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

bool RecordingLog::contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.level == level && l.text.find(text) != std::string::npos; });
}

std::size_t RecordingLog::count(LogLevel level) const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace cb::runtime
