// The simulator's script reader: any text is read or refused with the line it stopped at, and
// every number it lets through converts the way the commands convert it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "app/script.h"
#include "app/sim_command_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = citybus::app::parse_script(text);
    if (const auto* error = std::get_if<citybus::app::ScriptError>(&parsed)) {
        if (error->line < 1 || error->message.empty()) std::abort();
        return 0;
    }
    for (const citybus::app::ScriptCommand& cmd : std::get<std::vector<citybus::app::ScriptCommand>>(parsed)) {
        if (cmd.line < 1) std::abort();
        // The runner finds every command the reader lets through in the same table.
        const auto place = citybus::app::find_sim_command(cmd.name);
        if (!place) std::abort();
        const citybus::app::CommandShape& shape = citybus::app::kSimCommands[*place];
        const auto n = static_cast<int>(cmd.args.size());
        if (n < shape.min_args || n > shape.max_args) std::abort();
        // These throw (and so abort the simulator) on anything the reader should have refused.
        for (std::size_t i = 0; i < cmd.args.size(); ++i) {
            switch (shape.args.at(i)) {
                case citybus::app::ArgShape::amount:
                    (void)std::stod(cmd.args[i]);
                    break;
                case citybus::app::ArgShape::frames:
                case citybus::app::ArgShape::integer:
                    (void)std::stoi(cmd.args[i]);
                    break;
                case citybus::app::ArgShape::word:
                case citybus::app::ArgShape::flag:
                    break;
            }
        }
    }
    return 0;
}
