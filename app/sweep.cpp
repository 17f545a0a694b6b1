#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "app/sim.h"

namespace citybus::app {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Empties the run's data directory but for the cache, which holds only what any run would
// compute again (baked navigation meshes, byte for byte the same).
bool clear_run_dir(const fs::path& dir, std::string& problem) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        problem = ec.message();
        return false;
    }
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().filename() == "cache") continue;
        fs::remove_all(entry.path(), ec);
        if (ec) {
            problem = entry.path().string() + ": " + ec.message();
            return false;
        }
    }
    return !ec;
}

}  // namespace

int run_sweep(const SimOptions& options, int runs, std::uint64_t seed_from, std::ostream& out) {
    const fs::path run_dir = options.data_dir / "sweep-run";
    for (int i = 0; i < runs; ++i) {
        SimOptions run = options;
        run.seed = seed_from + static_cast<std::uint64_t>(i);
        run.data_dir = run_dir;
        run.summary = false;
        std::string problem;
        if (!clear_run_dir(run_dir, problem)) {
            std::cerr << "citybus sim: cannot prepare the data directory " << run_dir.string() << ": " << problem
                      << '\n';
            return 1;
        }
        std::ostringstream lines;
        const int status = run_sim(run, lines);
        if (status == 2 && i == 0) return 2;  // the script or a name in it is wrong: said already
        bool ended = false;
        std::istringstream in(lines.str());
        for (std::string l; std::getline(in, l);) {
            if (l.find("\"type\":\"mission\"") == std::string::npos) continue;
            out << l << '\n';
            ended = true;
        }
        if (!ended) {
            json j{{"type", "mission"}, {"seed", *run.seed}, {"outcome", "unfinished"}, {"exit", status}};
            out << j.dump() << '\n';
        }
        out.flush();
    }
    return 0;
}

}  // namespace citybus::app
