// What each simulator script command does to the running game.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/script.h"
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
    // Advances `frames` frames, stopping early when the game quits.
    void advance(long frames);
    bool click(const std::string& name, std::string& error);
    bool call(const ScriptCommand& cmd, std::string& error);
    bool place_bus(const std::string& target, std::string& error);
    bool drive_to(const std::string& target, std::string& error);
    bool set_fuel(double litres, std::string& error);
    bool inspect(const std::string& name, std::string& error);

    cb::runtime::Engine& engine_;
    SimOutput& output_;
    cb::render::Touchscreen touch_;
};

}  // namespace citybus::app
