/*
 * Reads the window's settings from a JSON file, replaces unusable values one by one, and writes
 * changes back. `load` keeps the parsed document so that `save` can update the window's keys in it
 * and leave the others alone. `WindowMemory` sits on top: `seen` compares the window with its
 * previous report, and `flush` passes a settled change to `set_window`, which saves only if
 * something differs. The run has to end with a `flush`, or a change less than a second old is not
 * written.
 */
#include "app/settings_file.h"

#include "runtime/net/url.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "runtime/host/durable_file.h"

namespace citybus::app {

namespace {

// These limits serve both reading and remembering, so a size stored by WindowMemory is accepted on
// the next load.
constexpr int kSmallestSide = 64;
constexpr int kLargestSide = 16384;

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : "; ") + p;
    return text;
}

// The value of `key` when it is there with the right type, else `fallback` (a wrong one is named).
template <class T>
T read_key(const nlohmann::json& doc, const char* key, T fallback, std::vector<std::string>& problems) {
    const auto it = doc.find(key);
    if (it == doc.end()) return fallback;
    // The type is tested before `get`, which would throw for a text read as a number and would cut
    // 1280.5 to 1280 without a word.
    bool fits = false;
    if constexpr (std::is_same_v<T, bool>)
        fits = it->is_boolean();
    else if constexpr (std::is_same_v<T, int>)
        fits = it->is_number_integer();
    else
        fits = it->is_string();
    if (!fits) {
        problems.push_back("\"" + std::string(key) + "\" is " + it->type_name() + ", not " +
                           (std::is_same_v<T, bool>  ? "true or false"
                            : std::is_same_v<T, int> ? "a whole number"
                                                     : "a text"));
        return fallback;
    }
    return it->get<T>();
}

int read_side(const nlohmann::json& doc, const char* key, int fallback, std::vector<std::string>& problems) {
    // A missing or mistyped key comes back as the fallback, which lies within the limits, so the
    // same key is not reported twice.
    const int side = read_key(doc, key, fallback, problems);
    if (side >= kSmallestSide && side <= kLargestSide) return side;
    problems.push_back("\"" + std::string(key) + "\" is " + std::to_string(side) + ", not " +
                       std::to_string(kSmallestSide) + " to " + std::to_string(kLargestSide));
    return fallback;
}

}  // namespace

WindowSettings read_window_settings(const nlohmann::json& document, std::vector<std::string>& problems) {
    const WindowSettings d;
    WindowSettings s;
    s.width = read_side(document, "width", d.width, problems);
    s.height = read_side(document, "height", d.height, problems);
    s.fullscreen = read_key(document, "fullscreen", d.fullscreen, problems);
    s.vsync = read_key(document, "vsync", d.vsync, problems);
    s.audio_device = read_key(document, "audio_device", d.audio_device, problems);
    s.quality = read_key(document, "quality", d.quality, problems);
    if (s.quality != "low" && s.quality != "medium" && s.quality != "high") {
        problems.push_back("\"quality\" is \"" + s.quality + "\", not low, medium or high");
        s.quality = d.quality;
    }
    return s;
}

void write_window_settings(const WindowSettings& settings, nlohmann::json& document) {
    document["width"] = settings.width;
    document["height"] = settings.height;
    document["fullscreen"] = settings.fullscreen;
    document["vsync"] = settings.vsync;
    document["audio_device"] = settings.audio_device;
    document["quality"] = settings.quality;
}

SettingsFile SettingsFile::load(const std::filesystem::path& dir, const Warn& warn) {
    SettingsFile file;
    file.path_ = dir / kFileName;
    std::error_code ec;
    // A missing file is no problem to report: the defaults stand, and the empty document_ is
    // filled by the first save.
    if (!std::filesystem::exists(file.path_, ec)) return file;
    const std::optional<std::string> text = cb::runtime::read_whole_file(file.path_);
    const std::string shown = "the settings file " + file.path_.string();
    if (!text) {
        warn(shown + " cannot be read; the defaults are used");
        return file;
    }
    // With exceptions switched off, a syntax error comes back as a discarded value. Text such as
    // `[1, 2]` parses but is still refused below, because keys can only be looked up in an object.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        file.malformed_ = true;
        warn(shown + " is " + (doc.is_discarded() ? "not JSON" : "not a JSON object") + "; the defaults are used");
        return file;
    }
    std::vector<std::string> problems;
    file.window_ = read_window_settings(doc, problems);
    file.analytics_url_ = read_key(doc, "analytics_url", std::string(), problems);
    if (std::string why; !file.analytics_url_.empty() && !cb::runtime::parse_http_url(file.analytics_url_, &why)) {
        problems.push_back("\"analytics_url\" is not an http or https address (" + why + "), so nothing is sent");
        file.analytics_url_.clear();
    }
    // Moved only after the last key is read, since the move empties `doc`. The analytics address
    // is cleared in memory only; the text the user wrote stays in the document.
    file.document_ = std::move(doc);
    if (!problems.empty()) warn(shown + ": " + joined(problems) + "; the defaults are used for those");
    return file;
}

bool SettingsFile::set_window(const WindowSettings& settings, std::string& problem) {
    if (settings == window_) return true;
    window_ = settings;
    return save(problem);
}

bool SettingsFile::save(std::string& problem) {
    if (malformed_) {
        // What the user wrote is kept, not overwritten.
        std::filesystem::path aside = path_;
        aside += ".malformed";
        std::error_code ec;
        // Nothing is written until this move succeeds. If it fails, malformed_ stays set, the
        // user's file stays where it is, and the next save tries the move again.
        std::filesystem::rename(path_, aside, ec);
        if (ec) {
            problem = "cannot keep the malformed " + path_.string() + " as " + aside.string() + ": " + ec.message();
            return false;
        }
        malformed_ = false;
    }
    write_window_settings(window_, document_);
    return cb::runtime::write_file_durably(path_, document_.dump(2) + "\n", problem);
}

// wanted_ starts from the file, the other fields from the window as opened. With 1280x720 in the
// file and a run opened at 800x600, switching to full screen stores 1280x720 plus the new flag,
// not 800x600.
WindowMemory::WindowMemory(SettingsFile& file, int width, int height, bool fullscreen)
    : file_(file), wanted_(file.window()), width_(width), height_(height), fullscreen_(fullscreen) {}

// Needs regular calls, because a waiting change is written by a later one. A resize seen at 10.0 s
// is written by the first call from 11.0 s on; another resize at 10.6 s moves that to 11.6 s.
void WindowMemory::seen(int width, int height, bool fullscreen, double seconds, const SettingsFile::Warn& warn) {
    constexpr double kStandSeconds = 1;
    if (fullscreen != fullscreen_) {
        wanted_.fullscreen = fullscreen_ = fullscreen;
        pending_ = true;
        changed_at_ = seconds;
    }
    // Sizes reported in full screen are ignored, so the windowed size survives the switch.
    if (!fullscreen && (width != width_ || height != height_)) {
        width_ = width;
        height_ = height;
        // width_ keeps the true size for the next comparison, while the stored one is clamped: a
        // window 40 pixels wide is remembered as 64.
        wanted_.width = std::clamp(width, kSmallestSide, kLargestSide);
        wanted_.height = std::clamp(height, kSmallestSide, kLargestSide);
        pending_ = true;
        changed_at_ = seconds;
    }
    if (pending_ && seconds - changed_at_ >= kStandSeconds) flush(warn);
}

void WindowMemory::flush(const SettingsFile::Warn& warn) {
    if (!pending_) return;
    // Cleared before the write, so a failing disk is not tried again on each call; the next change
    // sets it anew.
    pending_ = false;
    std::string problem;
    if (!file_.set_window(wanted_, problem) && !warned_) {
        warned_ = true;
        warn("the window's settings could not be kept: " + problem);
    }
}

}  // namespace citybus::app
