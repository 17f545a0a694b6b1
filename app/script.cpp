/*
 * Turns script text into checked commands without running them. `parse_script` takes a line at a
 * time: it cuts the comment, looks the first word up in the command table, then tests the argument
 * count and the kind of each argument. The first bad line ends the parse, so a caller gets either
 * the complete script or one error. Accepted arguments stay text.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "app/sim_command_table.h"

namespace citybus::app {

namespace {

// A decimal amount, finite and within [0, kLargestAmount] ("inf", "nan" and "1e400" are not).
bool is_amount(const std::string& s) {
    double d = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // from_chars reads "inf" and "nan" without an error, hence the separate test for finiteness.
    // The end pointer refuses "1.5s", where 1.5 alone would parse.
    return !s.empty() && ec == std::errc{} && p == s.data() + s.size() && std::isfinite(d) && d >= 0 &&
           d <= kLargestAmount;
}

// A whole decimal number within [low, high], written without a sign, fraction or exponent
// other than a leading '-' where negatives are allowed.
bool is_integer(const std::string& s, long long low, long long high) {
    long long v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The value is read as a long long so that 2147483648 still parses and then fails the range
    // test; a number too big even for that fails through `ec`.
    return !s.empty() && ec == std::errc{} && p == s.data() + s.size() && v >= low && v <= high;
}

}  // namespace

std::variant<std::vector<ScriptCommand>, ScriptError> parse_script(const std::string& text) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so error messages give the line's real place in
        // the script.
        ++line_no;
        // Without a '#', find returns npos and substr keeps the entire line. A '#' inside a word
        // cuts too: `click a#b` passes on just "a".
        std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        ScriptCommand cmd;
        cmd.line = line_no;
        cmd.text = raw;
        if (!(words >> cmd.name)) continue;  // blank or comment
        for (std::string w; words >> w;) cmd.args.push_back(w);
        const std::optional<std::size_t> place = find_sim_command(cmd.name);
        if (!place) return ScriptError{line_no, "unknown command \"" + cmd.name + "\""};
        const CommandShape& shape = kSimCommands[*place];
        const int n = static_cast<int>(cmd.args.size());
        // Must come before the loop below, which relies on n being at most max_args when it
        // indexes shape.args.
        if (n < shape.min_args || n > shape.max_args)
            return ScriptError{line_no,
                               "\"" + cmd.name + "\" takes " + std::to_string(shape.min_args) +
                                   (shape.max_args != shape.min_args ? " to " + std::to_string(shape.max_args) : "") +
                                   " argument(s)"};
        for (int i = 0; i < n; ++i) {
            const ArgShape kind = shape.args[static_cast<std::size_t>(i)];
            const std::string& a = cmd.args[static_cast<std::size_t>(i)];
            constexpr long long kIntMax = std::numeric_limits<int>::max();
            bool ok = true;
            const char* wanted = "";
            switch (kind) {
                // Any text will do, so `ok` stays true and the empty `wanted` is not shown.
                case ArgShape::word:
                    break;
                case ArgShape::amount:
                    ok = is_amount(a);
                    wanted = "a finite number from 0 to 1000000";
                    break;
                case ArgShape::frames:
                    ok = is_integer(a, 0, kIntMax);
                    wanted = "a whole number from 0 to 2147483647";
                    break;
                case ArgShape::integer:
                    ok = is_integer(a, std::numeric_limits<int>::min(), kIntMax);
                    wanted = "a 32-bit whole number";
                    break;
                case ArgShape::flag:
                    ok = a == "true" || a == "false";
                    wanted = "true or false";
                    break;
            }
            if (!ok)
                return ScriptError{line_no, "argument " + std::to_string(i + 1) + " of \"" + cmd.name +
                                                "\" is not valid: \"" + a + "\" (" + wanted + ")"};
        }
        out.push_back(std::move(cmd));
    }
    // An empty script, or one with nothing but comments, gives an empty list and no error.
    return out;
}

}  // namespace citybus::app
