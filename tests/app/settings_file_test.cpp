// The window's settings file: defaults and one warning for whatever is wrong in it, written only
// when a setting changes (keeping what it does not know), and the played runs' log files.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/play_log.h"
#include "app/settings_file.h"
#include "support/temp_dir.h"

namespace {

using cb::test::TempDir;
using citybus::app::SettingsFile;
using citybus::app::WindowSettings;

// Collects warnings across calls. The callback from `hear` holds a pointer to this object, so the
// object must outlive it, and callbacks from several `hear` calls append to the same list. A count
// therefore covers every load since the object was made.
struct Warnings {
    std::vector<std::string> lines;
    SettingsFile::Warn hear() {
        return [this](const std::string& w) { lines.push_back(w); };
    }
};

TEST(SettingsFile, AMissingFileIsTheDefaultsWithoutAWordAndIsNotWritten) {
    TempDir dir;
    Warnings warnings;
    // The "config" folder is never created, so the folder is missing as well as the file.
    SettingsFile file = SettingsFile::load(dir / "config", warnings.hear());
    EXPECT_EQ(file.window(), WindowSettings{});
    EXPECT_TRUE(warnings.lines.empty());
    std::string problem;
    // Setting the values already held succeeds without touching the disk.
    EXPECT_TRUE(file.set_window(WindowSettings{}, problem));
    EXPECT_FALSE(std::filesystem::exists(dir / "config" / SettingsFile::kFileName)) << "nothing changed";
}

TEST(SettingsFile, WhatIsWrongInItIsOneWarningAndItsDefaultAndTheFileIsLeftAlone) {
    struct Case {
        const char* text;
        // What the load must give: keys that read well keep their value even when others in the
        // same file are refused.
        WindowSettings want;
        std::vector<const char*> named;  // in the one warning
    };
    // Each case's settings are made by a function: g++ 12 at -O3 takes the string inside an
    // aggregate initialised in place in an array for uninitialised.
    const auto window = [](auto adjust) {
        WindowSettings s;
        adjust(s);
        return s;
    };
    const auto defaults = [](WindowSettings&) {};
    // The cases go from text that does not parse, through a wrong top-level type, to single bad
    // keys. In the fourth, width, fullscreen and audio_device have the wrong type and share one
    // warning, while height 900 and vsync false are still taken. 1.5e3 is a whole number in value
    // but is written as a floating-point one, so it is refused as a width.
    const std::vector<Case> cases = {
        {"{\"width\": 1600, \"height\": 900,", window(defaults), {"not JSON"}},
        {"[1600, 900]", window(defaults), {"not a JSON object"}},
        {"", window(defaults), {"not JSON"}},
        {R"({"width": "wide", "height": 900, "fullscreen": 1, "vsync": false, "audio_device": 7})",
         window([](WindowSettings& s) {
             s.height = 900;
             s.vsync = false;
         }),
         {"\"width\" is string", "\"fullscreen\" is number", "\"audio_device\" is number"}},
        {R"({"width": 10, "height": 99999, "fullscreen": true})",
         window([](WindowSettings& s) { s.fullscreen = true; }),
         {"\"width\" is 10", "\"height\" is 99999"}},
        {R"({"width": 1.5e3, "vsync": null})", window(defaults), {"\"width\" is number", "\"vsync\" is null"}},
        {R"({"quality": "ultra", "height": 900})",
         window([](WindowSettings& s) { s.height = 900; }),
         {"\"quality\" is \"ultra\""}},
        {R"({"quality": 2})", window(defaults), {"\"quality\" is number"}},
    };
    // A new folder and a new list for each case, so the count of one below belongs to this file
    // alone.
    for (const Case& c : cases) {
        TempDir dir;
        const auto path = dir / SettingsFile::kFileName;
        cb::test::write_file(path, c.text);
        Warnings warnings;
        const SettingsFile file = SettingsFile::load(dir.path(), warnings.hear());
        EXPECT_EQ(file.window(), c.want) << c.text;
        // Stops the test here when the count is wrong, since the loop below indexes the first
        // warning.
        ASSERT_EQ(warnings.lines.size(), 1u) << c.text;
        for (const char* part : c.named)
            EXPECT_NE(warnings.lines[0].find(part), std::string::npos) << warnings.lines[0];
        EXPECT_EQ(cb::test::read_file(path), c.text) << "reading never rewrites it";
    }
}

TEST(SettingsFile, NamesTheAnalyticsAddressOnlyWhenItIsOne) {
    const struct {
        const char* text;
        const char* url;
        const char* warned;  // null: no warning
    } cases[] = {
        {R"({"analytics_url": "https://collect.example/events"})", "https://collect.example/events", nullptr},
        {R"({"width": 1600})", "", nullptr},
        {R"({"analytics_url": "file:///etc/passwd"})", "", "not an http or https address"},
        {R"({"analytics_url": 42})", "", "\"analytics_url\" is number"},
    };
    for (const auto& c : cases) {
        // The folder is new for each case, so no address carries over from the case before.
        TempDir dir;
        cb::test::write_file(dir / SettingsFile::kFileName, c.text);
        Warnings warnings;
        const SettingsFile file = SettingsFile::load(dir.path(), warnings.hear());
        // A missing key and a refused address give the same result here; only the warning checked
        // below tells them apart.
        EXPECT_EQ(file.analytics_url(), c.url) << c.text;
        // The null has to be sorted out first, because `find` must not be given a null pointer.
        if (c.warned == nullptr) {
            EXPECT_TRUE(warnings.lines.empty()) << c.text;
        } else {
            ASSERT_EQ(warnings.lines.size(), 1u) << c.text;
            EXPECT_NE(warnings.lines[0].find(c.warned), std::string::npos) << warnings.lines[0];
        }
    }
}

TEST(SettingsFile, AChangeIsWrittenAndReadBackKeepingTheKeysItDoesNotKnow) {
    TempDir dir;
    const auto path = dir / SettingsFile::kFileName;
    cb::test::write_file(path, R"({"width": 1024, "height": 600, "analytics_url": "http://127.0.0.1:9/e"})");
    Warnings warnings;
    SettingsFile file = SettingsFile::load(dir.path(), warnings.hear());
    EXPECT_EQ(file.window().width, 1024);
    // Starting from a copy of the loaded settings keeps 1024 by 600, so only the two fields set
    // below differ.
    WindowSettings changed = file.window();
    changed.fullscreen = true;
    changed.audio_device = "USB Audio";
    std::string problem;
    ASSERT_TRUE(file.set_window(changed, problem)) << problem;

    // Parsed directly rather than through SettingsFile, to see what is really on disk. `at` throws
    // if the key was dropped, which fails the test.
    const nlohmann::json written = nlohmann::json::parse(cb::test::read_file(path));
    EXPECT_EQ(written.at("analytics_url"), "http://127.0.0.1:9/e");
    const SettingsFile again = SettingsFile::load(dir.path(), warnings.hear());
    EXPECT_EQ(again.window(), changed);
    // The list served both loads, so neither the original file nor the rewritten one drew a
    // warning.
    EXPECT_TRUE(warnings.lines.empty());
}

TEST(SettingsFile, AMalformedFileIsKeptAsideWhenASettingChanges) {
    TempDir dir;
    const auto path = dir / SettingsFile::kFileName;
    cb::test::write_file(path, "{oops");
    Warnings warnings;
    // This load gives the one warning counted at the end. The broken text stays in place until
    // `set_window` has something to write.
    SettingsFile file = SettingsFile::load(dir.path(), warnings.hear());
    WindowSettings changed = file.window();
    changed.vsync = false;
    std::string problem;
    ASSERT_TRUE(file.set_window(changed, problem)) << problem;
    // The old text is moved to a name beside the settings file, unchanged, so a player's hand
    // edits can still be recovered.
    EXPECT_EQ(cb::test::read_file(dir / "settings.json.malformed"), "{oops");
    EXPECT_FALSE(SettingsFile::load(dir.path(), warnings.hear()).window().vsync);
    EXPECT_EQ(warnings.lines.size(), 1u) << "the file written reads without a warning";
}

TEST(WindowMemory, KeepsWhatThePlayerChangesNotWhatTheRunWasAskedFor) {
    TempDir dir;
    Warnings warnings;
    SettingsFile file = SettingsFile::load(dir.path(), warnings.hear());
    const auto path = dir / SettingsFile::kFileName;
    // The command line asked for 800x600 for this run: that is how the window opened.
    citybus::app::WindowMemory memory(file, 800, 600, false);
    // The size and mode match what the memory was constructed with, so even the flush has nothing
    // to store.
    memory.seen(800, 600, false, 5, warnings.hear());
    memory.flush(warnings.hear());
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing the player changed";

    // A dragged edge: many sizes, written once it has stood for a second.
    memory.seen(900, 650, false, 10.0, warnings.hear());
    // The fourth argument is the time in seconds. The size changes again at 10.5, so the wait
    // starts over and nothing is on disk yet.
    memory.seen(1000, 700, false, 10.5, warnings.hear());
    EXPECT_FALSE(std::filesystem::exists(path));
    // The same size seen at 11.6 has stood for 1.1 seconds, past the one-second wait, so this call
    // writes it without a flush.
    memory.seen(1000, 700, false, 11.6, warnings.hear());
    EXPECT_EQ(SettingsFile::load(dir.path(), warnings.hear()).window().width, 1000);

    // Full screen: remembered, while the windowed size stays the one it had.
    memory.seen(1920, 1080, true, 20, warnings.hear());
    // Flushing writes the pending change at once, without the wait.
    memory.flush(warnings.hear());
    const WindowSettings kept = SettingsFile::load(dir.path(), warnings.hear()).window();
    EXPECT_TRUE(kept.fullscreen);
    // 1920 by 1080 is the full-screen size and must not replace the windowed one, or leaving full
    // screen would lose the player's window.
    EXPECT_EQ(kept.width, 1000);
    EXPECT_EQ(kept.height, 700);
    EXPECT_TRUE(warnings.lines.empty());
}

TEST(WindowMemory, AFileThatCannotBeWrittenIsOneWarningARun) {
    TempDir dir;
    // A regular file stands where a parent folder is needed, so creating "config" under it fails
    // whatever the user's permissions are.
    cb::test::write_file(dir / "plain", "a file where the folder should be");
    Warnings warnings;
    SettingsFile file = SettingsFile::load(dir / "plain" / "config", warnings.hear());
    citybus::app::WindowMemory memory(file, 1280, 720, false);
    memory.seen(1280, 720, true, 1, warnings.hear());
    memory.flush(warnings.hear());
    // A second change and a second flush must add no further line. The total of one also shows
    // that the load above was silent.
    memory.seen(1280, 720, false, 2, warnings.hear());
    memory.flush(warnings.hear());
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("could not be kept"), std::string::npos) << warnings.lines[0];
}

TEST(PlayLog, EachRunHasAFileOfItsOwnHoldingWhatItSaidAndTheNewestAreKept) {
    TempDir dir;
    const std::time_t when = 1'800'000'000;
    std::vector<std::filesystem::path> paths;
    // Three runs more than are kept, so exactly three logs have to go.
    for (int run = 0; run < citybus::app::PlayLog::kKept + 3; ++run) {
        std::string problem;
        // Runs 0, 1 and 2 get the same second; from run 3 on the time is `when` plus the run
        // number, so each later run has a second of its own.
        citybus::app::PlayLog log(dir.path(), when + (run < 3 ? 0 : run), problem);
        ASSERT_TRUE(log.open()) << problem;
        std::ostringstream shown;
        {
            // What goes into `both` reaches the shown stream and the log file. The block ends its
            // life before the checks, with the last text left without a newline.
            const auto both = log.tee(shown);
            *both << "citybus play: run " << run << "\n"
                  << "unfinished";
        }
        // Goes to the file only. It must start on a line of its own, so the file gains a newline
        // after "unfinished" that the shown stream does not have.
        log.line("[info] a line of the game's log");
        EXPECT_EQ(shown.str(), "citybus play: run " + std::to_string(run) + "\nunfinished");
        // Read while the log is still open, so the lines must have reached the disk by now and not
        // wait for the log to close.
        EXPECT_EQ(cb::test::read_file(log.path()),
                  "citybus play: run " + std::to_string(run) + "\nunfinished\n[info] a line of the game's log\n");
        paths.push_back(log.path());
    }
    // Three runs in one second have names of their own.
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_NE(paths[1], paths[2]);
    int kept = 0;
    // Counts everything in the folder, so a leftover of any other kind would fail the check too.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++kept;
    EXPECT_EQ(kept, citybus::app::PlayLog::kKept);
    // The first three paths share one timestamp, so their removal also shows that logs from the
    // same second are cleared before later ones.
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(std::filesystem::exists(paths[i]), i >= 3) << "the oldest went first: " << paths[i];
}

}  // namespace
