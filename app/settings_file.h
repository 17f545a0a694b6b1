// The window's settings file, settings.json in the user's config place
// ($XDG_CONFIG_HOME/citybus, runtime/host/user_places.h): one JSON object whose keys are the
// settings, remembered across runs of `play`:
//
//   {"width": 1280, "height": 720, "fullscreen": false, "vsync": true, "audio_device": "",
//    "analytics_url": "", "quality": "medium"}
//
// "quality" is how much the window draws ("low", "medium" or "high"; `play --quality` wins).
//
// "analytics_url" is where the analytics queue is sent (an http or https address; `play
// --analytics-url` wins over it); empty or missing: nowhere. Only the user writes it.
//
// A missing file, or a missing key, is the default. A file that cannot be read or is no JSON
// object, or values of the wrong type or out of range, are one warning naming what is wrong; what
// is wrong takes its default and the rest is used. The file is written only when a setting
// changes, durably (runtime/host/durable_file.h), keeping any key it does not know; a malformed
// file is first kept beside it as settings.json.malformed, so nothing the user wrote is lost.
//
// Each part of the program reads its own keys: add a struct and its pair of read/write functions
// beside WindowSettings' for another part's settings.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace citybus::app {

struct WindowSettings {
    int width = 1280;  // the window's size when not full screen, in pixels (64 to 16384)
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string audio_device;        // SDL's name of the sound device; empty: the system's default
    std::string quality = "medium";  // how much the window draws: "low", "medium" or "high"
    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

class SettingsFile {
public:
    static constexpr const char* kFileName = "settings.json";
    using Warn = std::function<void(const std::string&)>;

    // Reads `dir`/settings.json; `warn` hears the one warning when anything in it is wrong.
    static SettingsFile load(const std::filesystem::path& dir, const Warn& warn);

    [[nodiscard]] const WindowSettings& window() const { return window_; }
    // The analytics collector's address; empty when none is set or it is no http(s) address.
    [[nodiscard]] const std::string& analytics_url() const { return analytics_url_; }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Keeps `settings`, writing the file when they differ from what it holds. False, with
    // `problem`, when the file could not be written (the settings are kept for this run).
    bool set_window(const WindowSettings& settings, std::string& problem);

private:
    bool save(std::string& problem);

    std::filesystem::path path_;
    nlohmann::json document_ = nlohmann::json::object();  // as read, keys of other parts included
    WindowSettings window_;
    std::string analytics_url_;
    bool malformed_ = false;  // the file on disk is not a JSON object
};

// What the player changes in the window, kept in the settings file: the window's size when it is
// not full screen and whether it is. Only a change from what the window last showed counts, so
// that the size or full screen asked on the command line for one run is not remembered. A change
// is written once the window has stood a second without another (a dragged edge resizes it many
// times), and at the end of the run.
class WindowMemory {
public:
    // `file` outlives this. The window as it opened.
    WindowMemory(SettingsFile& file, int width, int height, bool fullscreen);
    // The window as it is now, `seconds` since any fixed moment; writes a change that has stood.
    // A failed write is one warning through `warn`, once a run.
    void seen(int width, int height, bool fullscreen, double seconds, const SettingsFile::Warn& warn);
    // Writes a change still waiting.
    void flush(const SettingsFile::Warn& warn);

private:
    SettingsFile& file_;
    WindowSettings wanted_;
    int width_, height_;
    bool fullscreen_;
    bool pending_ = false;
    bool warned_ = false;
    double changed_at_ = 0;
};

// The window's keys of a settings document; each wrong value is named in `problems`.
[[nodiscard]] WindowSettings read_window_settings(const nlohmann::json& document, std::vector<std::string>& problems);
void write_window_settings(const WindowSettings& settings, nlohmann::json& document);

}  // namespace citybus::app
