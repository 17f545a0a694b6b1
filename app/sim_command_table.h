// The simulator's script commands: each one's name and the shapes of its arguments. The script
// reader refuses a line that does not fit them; the runner binds each command to the member that
// runs it by its place here (and fails to compile while one has none). Plain data, so the
// script reader and its fuzzer need nothing of the runner.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace citybus::app {

// What an argument must look like.
enum class ArgShape : char {
    word,     // any word
    amount,   // seconds or litres: a finite decimal from 0 to kLargestAmount
    frames,   // a count of frames: 0 to the 32-bit maximum
    integer,  // a 32-bit whole number
    flag,     // true or false
};

// Far beyond any run (eleven days of game), yet small enough that its frames at the highest
// frame rate fit an int.
inline constexpr double kLargestAmount = 1e6;

inline constexpr std::size_t kMostArgs = 3;

struct CommandShape {
    std::string_view name;
    int min_args = 0;
    int max_args = 0;
    std::array<ArgShape, kMostArgs> args{};  // the first max_args count
};

namespace sim_command_table {
using enum ArgShape;
inline constexpr CommandShape kCommands[] = {
    {"wait", 1, 1, {amount}},
    {"frames", 1, 1, {frames}},
    {"click", 1, 1, {word}},
    {"call", 2, 3, {word, word, integer}},
    {"key", 1, 1, {word}},
    {"hold", 2, 2, {word, amount}},
    {"drive-to", 1, 1, {word}},
    {"place-bus", 1, 1, {word}},
    {"set-remote", 2, 2, {word, word}},
    {"set-network", 1, 1, {word}},
    {"ad-ready", 3, 3, {word, word, flag}},
    {"set-fuel", 1, 1, {amount}},
    {"dump", 0, 0, {}},
    {"inspect", 1, 1, {word}},
};
}  // namespace sim_command_table

inline constexpr auto& kSimCommands = sim_command_table::kCommands;
inline constexpr std::size_t kSimCommandCount = std::size(kSimCommands);

// The command's place in kSimCommands, or nothing for a name it does not hold.
constexpr std::optional<std::size_t> find_sim_command(std::string_view name) {
    for (std::size_t i = 0; i < kSimCommandCount; ++i)
        if (kSimCommands[i].name == name) return i;
    return std::nullopt;
}

namespace sim_command_table {
constexpr bool well_formed() {
    for (std::size_t i = 0; i < kSimCommandCount; ++i) {
        const CommandShape& c = kCommands[i];
        if (c.name.empty() || c.min_args < 0 || c.min_args > c.max_args || c.max_args > static_cast<int>(kMostArgs) ||
            find_sim_command(c.name) != i)
            return false;
    }
    return true;
}
static_assert(well_formed(), "every command has a name of its own and at most kMostArgs arguments");
}  // namespace sim_command_table

}  // namespace citybus::app
