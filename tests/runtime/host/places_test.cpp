// Where the game's files go (the XDG base directories) and how a small file is replaced durably.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "runtime/host/durable_file.h"
#include "runtime/host/user_places.h"
#include "support/temp_dir.h"

namespace {

using cb::runtime::UserPlaces;

// The lookup answers an empty string for a name that is not in the map, so user_places sees an
// unset variable and an empty one alike.
UserPlaces places_with(const std::map<std::string, std::string>& env) {
    return cb::runtime::user_places([&](const std::string& name) {
        const auto it = env.find(name);
        return it != env.end() ? it->second : std::string();
    });
}

TEST(UserPlaces, FollowTheBaseDirectoryRules) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        UserPlaces want;
    };
    // Without XDG variables the four places hang under HOME: /home/ann gives
    // /home/ann/.cache/citybus for the cache. A variable replaces only its own base, so
    // XDG_CACHE_HOME=/c gives /c/citybus. With no HOME either, everything goes under the relative
    // directory .citybus.
    const Case cases[] = {
        {"only a home",
         {{"HOME", "/home/ann"}},
         {"/home/ann/.local/share/citybus", "/home/ann/.cache/citybus", "/home/ann/.local/state/citybus",
          "/home/ann/.config/citybus"}},
        {"every variable",
         {{"HOME", "/home/ann"},
          {"XDG_DATA_HOME", "/d"},
          {"XDG_CACHE_HOME", "/c"},
          {"XDG_STATE_HOME", "/s"},
          {"XDG_CONFIG_HOME", "/k"}},
         {"/d/citybus", "/c/citybus", "/s/citybus", "/k/citybus"}},
        // A relative or empty value is not a base directory: the home's place is used.
        {"relative and empty values",
         {{"HOME", "/home/ann"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", ""}},
         {"/home/ann/.local/share/citybus", "/home/ann/.cache/citybus", "/home/ann/.local/state/citybus",
          "/home/ann/.config/citybus"}},
        {"no home", {}, {".citybus", ".citybus/cache", ".citybus/state", ".citybus/config"}},
    };
    for (const Case& c : cases) {
        const UserPlaces got = places_with(c.env);
        EXPECT_EQ(got.data, c.want.data) << c.what;
        EXPECT_EQ(got.cache, c.want.cache) << c.what;
        EXPECT_EQ(got.state, c.want.state) << c.what;
        EXPECT_EQ(got.config, c.want.config) << c.what;
    }
}

TEST(UserPlaces, AGivenDataDirectoryHoldsTheWholeRun) {
    // An explicit directory is the data place itself, with no citybus part added, and the other
    // three become its subdirectories.
    const UserPlaces p = cb::runtime::places_for("/tmp/run");
    EXPECT_EQ(p.data, "/tmp/run");
    EXPECT_EQ(p.cache, "/tmp/run/cache");
    EXPECT_EQ(p.state, "/tmp/run/state");
    EXPECT_EQ(p.config, "/tmp/run/config");
}

TEST(DurableFile, ReplacesTheWholeFileAndLeavesNoTemporaryFileBehind) {
    cb::test::TempDir dir;
    // Neither deep nor er exists yet, so the first write also has to create the parent
    // directories.
    const std::filesystem::path file = dir / "deep" / "er" / "answer.json";
    std::string problem;
    ASSERT_TRUE(cb::runtime::write_file_durably(file, "a long first answer", problem)) << problem;
    // The second text is shorter on purpose: writing over the old bytes without cutting the file
    // would leave the tail of the first answer behind.
    ASSERT_TRUE(cb::runtime::write_file_durably(file, "short", problem)) << problem;
    EXPECT_EQ(cb::test::read_file(file), "short");
    int entries = 0;
    // A temporary file left beside the target would raise this count to 2.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1) << "only the file itself";
    // Masking with perms::all leaves out bits such as "unknown". The expected mode is 0644: the
    // owner reads and writes, the others only read.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

TEST(DurableFile, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    cb::test::TempDir dir;
    // A regular file stands where the parent directory would have to be, so the write fails before
    // there is any place for answer.json.
    cb::test::write_file(dir / "plain", "not a directory");
    std::string problem;
    EXPECT_FALSE(cb::runtime::write_file_durably(dir / "plain" / "answer.json", "x", problem));
    EXPECT_NE(problem.find("plain"), std::string::npos) << problem;

    // A directory standing where the file should be: the rename fails, nothing is left over.
    std::filesystem::create_directories(dir / "taken" / "answer.json" / "inside");
    // The text of the first failure must go, or the next check could be reading an old message.
    problem.clear();
    EXPECT_FALSE(cb::runtime::write_file_durably(dir / "taken" / "answer.json", "x", problem));
    EXPECT_NE(problem.find("rename"), std::string::npos) << problem;
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "taken")) ++entries;
    // The one entry is the directory answer.json itself; a leftover temporary file would be a
    // second.
    EXPECT_EQ(entries, 1);
}

}  // namespace
