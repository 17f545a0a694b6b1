#include "app/script.h"

#include <charconv>
#include <sstream>

namespace citybus::app {

namespace {

struct Shape {
    const char* name;
    int min_args;
    int max_args;
    const char* kinds;  // per argument: 's' word, 'n' non-negative number, 'i' integer, 'b' true/false
};

constexpr Shape kShapes[] = {
    {"wait", 1, 1, "n"},        {"frames", 1, 1, "i"},      {"click", 1, 1, "s"},      {"call", 2, 3, "ssi"},
    {"key", 1, 1, "s"},         {"hold", 2, 2, "sn"},       {"drive-to", 1, 1, "s"},   {"place-bus", 1, 1, "s"},
    {"set-remote", 2, 2, "ss"}, {"set-network", 1, 1, "s"}, {"ad-ready", 3, 3, "ssb"}, {"set-fuel", 1, 1, "n"},
    {"dump", 0, 0, ""},
};

bool is_number(const std::string& s, bool allow_fraction, bool allow_negative) {
    if (s.empty()) return false;
    double d = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc{} || p != s.data() + s.size()) return false;
    if (!allow_negative && d < 0) return false;
    if (!allow_fraction && s.find_first_of(".eE") != std::string::npos) return false;
    return true;
}

}  // namespace

std::variant<std::vector<ScriptCommand>, ScriptError> parse_script(const std::string& text) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    while (std::getline(in, raw)) {
        ++line_no;
        std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        ScriptCommand cmd;
        cmd.line = line_no;
        cmd.text = raw;
        if (!(words >> cmd.name)) continue;  // blank or comment
        for (std::string w; words >> w;) cmd.args.push_back(w);
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (cmd.name == s.name) shape = &s;
        if (!shape) return ScriptError{line_no, "unknown command \"" + cmd.name + "\""};
        const int n = static_cast<int>(cmd.args.size());
        if (n < shape->min_args || n > shape->max_args)
            return ScriptError{
                line_no, "\"" + cmd.name + "\" takes " + std::to_string(shape->min_args) +
                             (shape->max_args != shape->min_args ? " to " + std::to_string(shape->max_args) : "") +
                             " argument(s)"};
        for (int i = 0; i < n; ++i) {
            const char kind = shape->kinds[i];
            const std::string& a = cmd.args[static_cast<std::size_t>(i)];
            bool ok = true;
            if (kind == 'n') ok = is_number(a, true, false);
            if (kind == 'i') ok = is_number(a, false, cmd.name == "call");
            if (kind == 'b') ok = a == "true" || a == "false";
            if (!ok)
                return ScriptError{line_no, "argument " + std::to_string(i + 1) + " of \"" + cmd.name +
                                                "\" is not valid: \"" + a + "\""};
        }
        out.push_back(std::move(cmd));
    }
    return out;
}

}  // namespace citybus::app
