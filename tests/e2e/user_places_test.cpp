// Without --data-dir a run keeps its files in the user's places, by the XDG base directory
// variables: the store in the data place, the baked navigation mesh in the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sim_run.h"

namespace e2e {
namespace {

TEST(UserPlaces, ARunWithoutADataDirectoryUsesTheBaseDirectoriesOfTheUser) {
    const Sim sim;
    const auto& root = sim.data_dir();
    const auto script = sim.file("one.script", "frames 2\n");
    const SimResult r =
        sim.run_with_environment({"HOME=" + (root / "home").string(), "XDG_DATA_HOME=" + (root / "data").string(),
                                  "XDG_CACHE_HOME=" + (root / "cache").string(), "XDG_STATE_HOME=", "XDG_CONFIG_HOME="},
                                 {"sim", "--scene", "Scene_01", "--script", script.string()});
    ASSERT_EQ(r.exit_code, 0) << r.dump();
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "citybus" / "prefs.db"));
    bool mesh_cached = false;
    for (const auto& e : std::filesystem::directory_iterator(root / "cache" / "citybus"))
        mesh_cached = mesh_cached || e.path().filename().string().starts_with("navmesh-");
    EXPECT_TRUE(mesh_cached);
    EXPECT_FALSE(std::filesystem::exists(root / "home")) << "nothing in the home when the variables are set";
}

}  // namespace
}  // namespace e2e
