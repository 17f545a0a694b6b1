// The simulator's output: one JSON object a line, each with the simulated time and its type.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "runtime/engine/engine.h"
#include "runtime/store/sqlite_prefs.h"

namespace citybus::app {

// Writes the simulator's JSON Lines.
class SimOutput {
public:
    SimOutput(std::ostream& out, cb::runtime::Engine& engine);
    void line(const char* type, nlohmann::json fields);
    // A `state` line: scene, time scale, every stored key, the active interface objects and
    // the texts they show, and the player's bus where there is one.
    void state();

private:
    std::ostream& out_;
    cb::runtime::Engine& engine_;
};

// A stored value as the output shows it: a number or a text.
nlohmann::json pref_json(const cb::runtime::PrefValue& v);

}  // namespace citybus::app
