// A data directory where nothing can be saved (read-only, or on a full disk) still plays: the
// game starts with what the store holds, says once on screen that progress is not kept, and
// leaves the files as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWarning = "Progress cannot be saved: the game's data folder is read-only or full.";

struct Unsavable {
    const char* name;
    // Makes `data` unsavable and returns the launcher that runs the simulator so.
    std::vector<std::string> (*make)(const Sim& sim, const fs::path& data);
};

std::vector<std::string> read_only(const Sim& sim, const fs::path& data) {
    // The fixture's files are the run's to read; the data directory only to read.
    fs::permissions(sim.data_dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    for (const auto& entry : fs::directory_iterator(data))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Permissions do not bind the superuser: the run then goes as the unprivileged "nobody".
    if (geteuid() == 0) return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    return {};
}

std::vector<std::string> full_disk(const Sim&, const fs::path&) {
    // No file may grow (a write past the limit fails as on a full disk); the output goes through
    // a pipe, which the limit does not bind.
    return {"/bin/bash", "-c", "set -o pipefail; (trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\") | cat"};
}

TEST(UnsavedDataDir, TheGameStartsWithWhatWasStoredAndSaysOnceThatProgressIsNotKept) {
    for (const Unsavable& c : {Unsavable{"read-only", read_only}, Unsavable{"full", full_disk}}) {
        SCOPED_TRACE(c.name);
        const Sim sim;
        const fs::path data = sim.data_dir() / "data";
        ASSERT_EQ(sim.run_tool("prefs", {"set", "TotalCoins", "500"}).exit_code, 0);
        const std::string stored = read_file(data / "prefs.db");
        const std::vector<std::string> launcher = c.make(sim, data);

        // Splash, then the main menu: the warning shows at once and is still up at the menu;
        // it goes after a few seconds and does not come back.
        const SimResult r = sim.run_under(launcher, "wait 1\ndump\nwait 12\ndump\n", {"--log-level", "warning"});
        ASSERT_EQ(r.exit_code, 0) << r.dump();
        const std::vector<json> states = r.of_type("state");
        ASSERT_EQ(states.size(), 3u) << r.dump();
        EXPECT_EQ(states[0]["texts"].value("SaveWarning", ""), kWarning) << r.dump();
        EXPECT_EQ(states[0]["prefs"].value("TotalCoins", -1), 500);
        EXPECT_EQ(states[1]["scene"], "MainMenu");
        EXPECT_FALSE(has(states[1]["active"], "SaveWarning")) << r.dump();
        EXPECT_EQ(r.final_state()["texts"].value("TotalCoinstxt", ""), "500");
        // The game wrote its first-start keys: in memory only, so no write was reported durable.
        EXPECT_GT(r.final_state()["prefs"].size(), 1u);
        EXPECT_TRUE(r.of_type("prefs").empty()) << r.dump();
        EXPECT_FALSE(r.where([&](const json& l) {
                          return l.value("type", "") == "log" && l.value("level", "") == "warning" &&
                                 l.value("text", "").find(data.string()) != std::string::npos;
                      }).empty())
            << r.dump();
        EXPECT_EQ(read_file(data / "prefs.db"), stored);
        fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);  // so the fixture can remove it
    }
}

}  // namespace
}  // namespace e2e
