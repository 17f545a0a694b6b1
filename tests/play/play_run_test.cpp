// Whole runs of `citybus play` offscreen: a screenshot taken at a moment of the game whatever the
// machine's speed, scripted clicks through the menu and the garage that start the mission, and the
// screen sleep the game asks for.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/play.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace {

// A scene that turns from red to blue once the game has run half a second.
class TurnsBlue : public cb::Component {
    CB_COMPONENT(TurnsBlue)
public:
    cb::Image* face = nullptr;

protected:
    void on_frame() override {
        if (world().real_clock_us() >= 500'000) face->color = {0, 0, 1, 1};
    }
};

void build_turning_scene(cb::World& w) {
    cb::Object& o = w.create("Face");
    o.add<cb::LayoutRect>().size = {1280, 720};
    auto& image = o.add<cb::Image>();
    image.color = {1, 0, 0, 1};
    o.add<TurnsBlue>().face = &image;
}

// A scene that asks the device for a sleep timeout each frame (never, then two minutes) and notes
// whether the window's screen may sleep at the start of each frame, after the last frame's ask.
class SleepAsker : public cb::Component {
    CB_COMPONENT(SleepAsker)
public:
    static inline std::vector<bool> may_sleep;  // one a frame

protected:
    void on_frame() override {
        may_sleep.push_back(SDL_IsScreenSaverEnabled() == SDL_TRUE);
        if (may_sleep.size() == 1) world().device().set_sleep_timeout(cb::kSleepNever);
        if (may_sleep.size() == 2) world().device().set_sleep_timeout(120);
    }
};

struct PlayRun : ::testing::Test {
    cb::test::TempDir dir;
    std::ostringstream err;

    PlayRun() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    citybus::app::PlayOptions options(const std::string& scene, double after) {
        citybus::app::PlayOptions o;
        o.data_dir = dir.path() / "data";
        o.device = cb::DevicePlatform::desktop;
        o.network = cb::Reachability::none;
        o.scene = scene;
        o.screenshot = dir.path() / "shot.png";
        o.after_seconds = after;
        o.extra_scenes = [](cb::World& w) {
            w.register_scene("TurningScene", build_turning_scene);
            w.register_scene("SleepScene", [](cb::World& sw) { sw.create("Asker").add<SleepAsker>(); });
        };
        return o;
    }
    // The centre pixel of the screenshot, as 0xRRGGBB.
    unsigned centre_of_shot() {
        int width = 0, height = 0, channels = 0;
        unsigned char* rgb = stbi_load((dir.path() / "shot.png").c_str(), &width, &height, &channels, 3);
        if (!rgb) return 0xffffffffu;
        const std::size_t i = (static_cast<std::size_t>(height / 2) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(width / 2)) *
                              3;
        const unsigned c = static_cast<unsigned>(rgb[i]) << 16u | static_cast<unsigned>(rgb[i + 1]) << 8u | rgb[i + 2];
        stbi_image_free(rgb);
        return c;
    }
};

struct ShotCase {
    const char* name;
    double after;
    unsigned colour;
};

class ScreenshotMoment : public PlayRun, public ::testing::WithParamInterface<ShotCase> {};

// The screenshot shows the game at the seconds asked for: it is stepped by whole frames of the
// game, not by how fast this machine draws them.
TEST_P(ScreenshotMoment, ShowsTheGameAtThatMoment) {
    ASSERT_EQ(citybus::app::run_play(options("TurningScene", GetParam().after), err), 0) << err.str();
    EXPECT_EQ(centre_of_shot(), GetParam().colour) << err.str();
    const long frames = std::lround(GetParam().after * 60);
    EXPECT_NE(err.str().find("citybus play: " + std::to_string(frames) + " frames in"), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Play, ScreenshotMoment,
                         ::testing::Values(ShotCase{"before_the_turn", 0.25, 0xff0000u},
                                           ShotCase{"after_the_turn", 1.0, 0x0000ffu}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PlayRun, ClicksThroughTheMenuAndTheGarageStartTheMission) {
    citybus::app::PlayOptions o = options("MainMenu", 10);
    o.clicks = {{"PlayBtn", 3.0}, {"SelectBtn", 4.0}};  // once the loading overlay has gone
    ASSERT_EQ(citybus::app::run_play(o, err), 0) << err.str();
    EXPECT_NE(err.str().find("\"Scene_01\" on screen"), std::string::npos) << err.str();
}

// Every launch draws its own missions unless told a seed, and says the seed it played.
TEST_F(PlayRun, EachLaunchTakesAFreshSeedAndSaysItUnlessOneIsGiven) {
    auto seed_of = [](const std::string& said) {
        const std::string mark = "citybus play: seed ";
        const auto at = said.find(mark);
        return at == std::string::npos
                   ? std::string()
                   : said.substr(at + mark.size(), said.find(' ', at + mark.size()) - at - mark.size());
    };
    std::vector<std::string> seeds;
    for (int run = 0; run < 2; ++run) {
        err.str("");
        ASSERT_EQ(citybus::app::run_play(options("TurningScene", 0.1), err), 0) << err.str();
        seeds.push_back(seed_of(err.str()));
        EXPECT_FALSE(seeds.back().empty()) << err.str();
        EXPECT_NE(err.str().find("--seed " + seeds.back() + " plays it again"), std::string::npos) << err.str();
    }
    EXPECT_NE(seeds[0], seeds[1]);

    citybus::app::PlayOptions given = options("TurningScene", 0.1);
    given.seed = 42;
    err.str("");
    ASSERT_EQ(citybus::app::run_play(given, err), 0) << err.str();
    EXPECT_EQ(seed_of(err.str()), "42");
    EXPECT_EQ(citybus::app::launch_seed(7), 7u);
}

TEST_F(PlayRun, ADataDirectoryThatCannotBeUsedIsABadArgumentAsInTheSimulator) {
    std::ofstream(dir.path() / "plain-file") << "not a directory";
    citybus::app::PlayOptions o = options("MainMenu", 0.1);
    o.data_dir = dir.path() / "plain-file" / "data";
    EXPECT_EQ(citybus::app::run_play(o, err), 2);
    EXPECT_NE(err.str().find("plain-file"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "shot.png"));
}

TEST_F(PlayRun, AFullDiskStillStartsTheGameInTheWindow) {
    citybus::app::PlayOptions o = options("MainMenu", 0);
    o.screenshot.reset();
    o.clicks = {{"ExitBtn", 3.5}, {"QuitYesBtn", 4}};  // past the loading overlay; leaving ends the run
    int status = -1;
    {
        const cb::test::FullDisk full;
        status = citybus::app::run_play(o, err);
    }
    EXPECT_EQ(status, 0) << err.str();
    // It played on without a store on disk: nothing of it could be written.
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(o.data_dir / "prefs.db", ec), 0u);
}

// The device's sleep timeout is what the window's screen does: a timeout lets it sleep (SDL keeps
// it awake unless told), never keeps it awake, and a change the game makes holds from the next frame.
TEST_F(PlayRun, TheScreenSleepsAsTheDeviceSays) {
    SleepAsker::may_sleep.clear();
    ASSERT_EQ(citybus::app::run_play(options("SleepScene", 0.1), err), 0) << err.str();
    ASSERT_GE(SleepAsker::may_sleep.size(), 3u);
    EXPECT_TRUE(SleepAsker::may_sleep[0]) << "the device's first timeout lets the screen sleep";
    EXPECT_FALSE(SleepAsker::may_sleep[1]) << "never keeps it awake";
    EXPECT_TRUE(SleepAsker::may_sleep[2]) << "a timeout again lets it sleep";
}

TEST_F(PlayRun, AClickOnAButtonThatIsNotThereFailsTheRun) {
    citybus::app::PlayOptions o = options("MainMenu", 1);
    o.clicks = {{"NoSuchBtn", 0.5}};
    EXPECT_EQ(citybus::app::run_play(o, err), 1);
    EXPECT_NE(err.str().find("no active button named \"NoSuchBtn\""), std::string::npos) << err.str();
}

}  // namespace

namespace {

// The window's settings file is read (a screenshot run leaves it as it was), and the run's lines
// land in a log file of its own in the state place, under the run's data directory here.
TEST_F(PlayRun, TheWindowTakesItsSizeFromTheSettingsFileAndTheRunKeepsALog) {
    const auto config = dir.path() / "data" / "config";
    std::filesystem::create_directories(config);
    const std::string settings = R"({"width": 320, "height": 180, "vsync": false})";
    cb::test::write_file(config / "settings.json", settings);
    ASSERT_EQ(citybus::app::run_play(options("TurningScene", 0.2), err), 0) << err.str();

    int width = 0, height = 0, channels = 0;
    ASSERT_EQ(stbi_info((dir.path() / "shot.png").c_str(), &width, &height, &channels), 1);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    EXPECT_EQ(cb::test::read_file(config / "settings.json"), settings);

    std::vector<std::filesystem::path> logs;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "data" / "state")) logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = cb::test::read_file(logs[0]);
    EXPECT_NE(log.find("citybus play: seed "), std::string::npos) << log;
    EXPECT_NE(log.find("frames a second"), std::string::npos) << log;
    // Every line said to the player is in the file too.
    std::istringstream said(err.str());
    for (std::string line; std::getline(said, line);)
        if (!line.empty()) {
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
}

}  // namespace
