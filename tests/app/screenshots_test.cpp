// Where the screenshot key saves: the user's pictures directory, never over an older picture.
#include "app/screenshots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/temp_dir.h"

namespace {

using citybus::app::pictures_dir;
using citybus::app::screenshot_path;

TEST(Screenshots, ThePicturesDirectoryComesFromTheEnvironmentThenUserDirsThenHome) {
    cb::test::TempDir dir;
    const std::string config = (dir.path() / "config").string();
    std::filesystem::create_directories(config);
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // case reads it. `$HOME` is written literally; whoever reads the file has to expand it.
    std::ofstream(std::filesystem::path(config) / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::optional<std::filesystem::path> expected;
    };
    // Each case drops or spoils the source before it. In the second, `$HOME/Bilder` with HOME as
    // /home/a gives /home/a/Bilder; in the third, "shots" is not absolute, so the result falls
    // through to Pictures under HOME.
    const std::vector<Case> cases{
        {"the variable", {{"XDG_PICTURES_DIR", "/srv/shots"}, {"HOME", "/home/a"}}, "/srv/shots"},
        {"user-dirs.dirs", {{"XDG_CONFIG_HOME", config}, {"HOME", "/home/a"}}, "/home/a/Bilder"},
        {"a relative variable is ignored", {{"XDG_PICTURES_DIR", "shots"}, {"HOME", "/home/a"}}, "/home/a/Pictures"},
        {"home", {{"HOME", "/home/a"}}, "/home/a/Pictures"},
        {"no home", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Lookups go to the case's own map, so the variables of the machine running the test
        // cannot change the result.
        const auto env = [&](const std::string& name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        EXPECT_EQ(pictures_dir(env), c.expected) << c.what;
    }
}

TEST(Screenshots, ANewPictureNeverTakesAnOlderOnesName) {
    cb::test::TempDir dir;
    const std::time_t when = 1'800'000'000;
    const auto first = screenshot_path(dir.path(), when);
    EXPECT_EQ(first.extension(), ".png");
    EXPECT_EQ(first.filename().string().rfind("citybus-", 0), 0u) << first;
    // The name counts as taken only once a file exists, so it has to be created before the second
    // call with the same time.
    std::ofstream(first) << "taken";
    const auto second = screenshot_path(dir.path(), when);
    EXPECT_NE(second, first);
    // The stem leaves out .png, so the number goes before the extension and the second file is
    // still a picture by name.
    EXPECT_EQ(second.stem().string(), first.stem().string() + "-2");
}

}  // namespace
