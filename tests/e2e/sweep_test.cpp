// The simulator's sweep mode (`sim --runs N --seed-from S`): one process plays the script once a
// seed, and each mission's line is exactly what a separate `citybus sim --seed N` prints.
#include <gtest/gtest.h>

#include "e2e/sim_run.h"

namespace e2e {
namespace {

// The line without the wall time, the one figure that differs between runs.
json without_wall_time(json line) {
    EXPECT_TRUE(line.contains("wall_s")) << line;
    line.erase("wall_s");
    return line;
}

std::vector<json> lines_of(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
    return out;
}

TEST(Sweep, EachMissionIsWhatItsOwnProcessPlays) {
    const std::string script = read_file(std::filesystem::path(CITYBUS_SOURCE_DIR) / "bench/sim/mission.script");
    Sim sweep;
    const auto path = sweep.file("mission.script", script);
    const SimResult r = sweep.run_program({"sim", "--runs", "3", "--seed-from", "5", "--scene", "Scene_01", "--script",
                                           path.string(), "--data-dir", (sweep.data_dir() / "data").string()});
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const auto batch = lines_of(r.text);
    ASSERT_EQ(batch.size(), 3u) << r.text;
    for (int i = 0; i < 3; ++i) {
        Sim alone;
        const SimResult single = alone.run(script, {"--seed", std::to_string(5 + i), "--scene", "Scene_01"});
        ASSERT_EQ(single.exit_code, 0) << single.errors;
        const auto missions = single.of_type("mission");
        ASSERT_EQ(missions.size(), 1u);
        EXPECT_EQ(without_wall_time(batch[static_cast<std::size_t>(i)]), without_wall_time(missions[0]));
        EXPECT_EQ(batch[static_cast<std::size_t>(i)]["seed"], 5 + i);
        EXPECT_EQ(batch[static_cast<std::size_t>(i)]["outcome"], "complete");
        EXPECT_GT(batch[static_cast<std::size_t>(i)]["coins"].get<int>(), 0);
        EXPECT_GT(batch[static_cast<std::size_t>(i)]["fuel_used"].get<double>(), 0);
    }
}

TEST(Sweep, SaysHowEachRunEnded) {
    Sim sweep;
    // A failed mission (the tank runs dry), then a run in which none ends.
    const auto empty =
        sweep.file("empty.script", read_file(std::filesystem::path(CITYBUS_E2E_SCRIPTS) / "empty_tank.script"));
    SimResult r = sweep.run_program(
        {"sim", "--runs", "1", "--script", empty.string(), "--data-dir", (sweep.data_dir() / "data").string()});
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    auto lines = lines_of(r.text);
    ASSERT_EQ(lines.size(), 1u) << r.text;
    EXPECT_EQ(lines[0]["outcome"], "failed");
    EXPECT_EQ(lines[0]["coins"], 0);

    const auto idle = sweep.file("idle.script", "wait 1\n");
    r = sweep.run_program({"sim", "--runs", "2", "--seed-from", "9", "--script", idle.string(), "--data-dir",
                           (sweep.data_dir() / "data").string()});
    lines = lines_of(r.text);
    ASSERT_EQ(lines.size(), 2u) << r.text;
    EXPECT_EQ(lines[1], (json{{"type", "mission"}, {"seed", 10}, {"outcome", "unfinished"}, {"exit", 0}}));

    // A script that cannot be read stops the sweep at once.
    const auto bad = sweep.file("bad.script", "fly away\n");
    r = sweep.run_program(
        {"sim", "--runs", "5", "--script", bad.string(), "--data-dir", (sweep.data_dir() / "data").string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(r.text.empty());
}

}  // namespace
}  // namespace e2e
