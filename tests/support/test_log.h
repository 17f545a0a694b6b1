// A log that keeps its lines, for core tests that run without the host services.
#pragma once

#include <string>
#include <vector>

#include "platform/log.h"

namespace cb::test {

class TestLog : public Log {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void write(LogLevel level, std::string_view text) override { lines.push_back({level, std::string(text)}); }
    [[nodiscard]] int count(LogLevel level) const {
        int n = 0;
        for (const auto& l : lines) n += l.level == level;
        return n;
    }
    [[nodiscard]] bool contains(std::string_view part) const {
        for (const auto& l : lines)
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<Line> lines;
};

}  // namespace cb::test
