// The simulator's script: one command a line, '#' starts a comment.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace citybus::app {

struct ScriptCommand {
    int line = 0;      // 1-based line number in the script
    std::string name;  // "wait", "click", ...
    std::vector<std::string> args;
    std::string text;  // the line as written, for error lines
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses the whole script. A command the simulator does not know, or one with the wrong number
// or kind of arguments, is an error naming its line.
std::variant<std::vector<ScriptCommand>, ScriptError> parse_script(const std::string& text);

}  // namespace citybus::app
