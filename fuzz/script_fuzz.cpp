// The simulator's script reader: any text is read or refused with the line it stopped at, and
// every number it lets through converts the way the commands convert it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = citybus::app::parse_script(text);
    if (const auto* error = std::get_if<citybus::app::ScriptError>(&parsed)) {
        if (error->line < 1 || error->message.empty()) std::abort();
        return 0;
    }
    for (const citybus::app::ScriptCommand& cmd : std::get<std::vector<citybus::app::ScriptCommand>>(parsed)) {
        if (cmd.line < 1) std::abort();
        const auto& a = cmd.args;
        // These throw (and so abort the simulator) on anything the reader should have refused.
        if (cmd.name == "wait" || cmd.name == "set-fuel") (void)std::stod(a.at(0));
        if (cmd.name == "hold") (void)std::stod(a.at(1));
        if (cmd.name == "frames") (void)std::stoi(a.at(0));
        if (cmd.name == "call" && a.size() == 3) (void)std::stoi(a[2]);
    }
    return 0;
}
