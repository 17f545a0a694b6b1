// What each simulator script command does to the running game.
#pragma once

#include <array>
#include <string>

#include "app/script.h"
#include "app/sim_command_table.h"
#include "app/sim_output.h"
#include "runtime/engine/engine.h"
#include "runtime/interface/touchscreen.h"

namespace citybus::app {

class SimCommands {
public:
    SimCommands(cb::runtime::Engine& engine, SimOutput& output) : engine_(engine), output_(output) {}
    // Runs one command; false with `error` set when it failed.
    bool run(const ScriptCommand& cmd, std::string& error);

private:
    // Each command of kSimCommands runs through one of these, found by its place in the table.
    using Handler = bool (SimCommands::*)(const ScriptCommand&, std::string& error);
    using Handlers = std::array<Handler, kSimCommandCount>;
    static constexpr Handlers handlers();

    // Advances `frames` frames, stopping early when the game quits.
    void advance(long frames);
    bool wait(const ScriptCommand& cmd, std::string& error);
    bool frames(const ScriptCommand& cmd, std::string& error);
    bool click(const ScriptCommand& cmd, std::string& error);
    bool call(const ScriptCommand& cmd, std::string& error);
    bool key(const ScriptCommand& cmd, std::string& error);
    bool hold(const ScriptCommand& cmd, std::string& error);
    bool drive_to(const ScriptCommand& cmd, std::string& error);
    bool place_bus(const ScriptCommand& cmd, std::string& error);
    bool set_remote(const ScriptCommand& cmd, std::string& error);
    bool set_network(const ScriptCommand& cmd, std::string& error);
    bool ad_ready(const ScriptCommand& cmd, std::string& error);
    bool set_fuel(const ScriptCommand& cmd, std::string& error);
    bool dump(const ScriptCommand& cmd, std::string& error);
    bool inspect(const ScriptCommand& cmd, std::string& error);

    cb::runtime::Engine& engine_;
    SimOutput& output_;
    cb::render::Touchscreen touch_;
};

}  // namespace citybus::app
