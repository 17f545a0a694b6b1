// play_bench: the mission drawn in the window with a chosen number of traffic cars, for a set
// number of seconds of game, then the frame rate since the mission came on screen.
//
//   play_bench [--cars N] [--seconds S] [--width W] [--height H] [--quality low|medium|high] [--shot FILE]
//              [--seed N]
//
// Runs as fast as the machine draws (no vsync, fixed frames of the game); SDL_VIDEODRIVER and
// LP_NUM_THREADS choose the driver and the software renderer's threads.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "app/play.h"
#include "scenes/mission_scene.h"

namespace {

constexpr const char* kBusyMission = "BusyMission";

}  // namespace

int main(int argc, char** argv) {
    int cars = 40;
    double seconds = 10;
    citybus::app::PlayOptions options;
    options.vsync = false;
    std::filesystem::path shot = std::filesystem::temp_directory_path() / "play_bench.png";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--cars")
            cars = std::stoi(value);
        else if (name == "--seconds")
            seconds = std::stod(value);
        else if (name == "--width")
            options.width = std::stoi(value);
        else if (name == "--height")
            options.height = std::stoi(value);
        else if (name == "--quality")
            options.quality = value;
        else if (name == "--shot")
            shot = value;
        else if (name == "--seed")
            options.seed = std::stoull(value);
        else {
            std::cerr << "play_bench: unknown option " << name << '\n';
            return 2;
        }
    }
    options.data_dir = std::filesystem::temp_directory_path() / ("play_bench_data_" + std::to_string(::getpid()));
    options.scene = kBusyMission;
    options.screenshot = shot;
    options.after_seconds = seconds;
    options.extra_scenes = [cars](cb::World& world) {
        world.register_scene(kBusyMission, [cars](cb::World& w) {
            citybus::scenes::build_mission(w, citybus::scenes::MissionOptions{.traffic_cars = cars});
        });
    };
    const int status = citybus::app::run_play(options, std::cerr);
    std::error_code ignored;
    std::filesystem::remove_all(options.data_dir, ignored);
    return status;
}
