// The game's sounds, made in code: no sound files ship with the game. A clip name is matched by
// the words in it (case and punctuation ignored), first match wins:
//   "engine", "motor"                           the engine: a diesel rumble whose pitch follows
//                                               the source's pitch (loops seamlessly)
//   "nitro", "nos", "boost", "whoosh"           the nitro whoosh (a swell, then a steady rush)
//   "click", "tap", "button"                    a short click
//   "complete", "win", "jingle", "success"      the completion jingle
//   "menu" with "music", or "menu" alone        the menu music (loops)
//   "music", "bgm", "background"                the background music of a drive (loops)
//   anything else                               a soft beep
// The names the scenes use: "menu_music", "click", "background_music", "level_complete",
// "nitro", "engine".
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace cb::audio {

inline constexpr int kSampleRate = 48000;

enum class Sound { engine, nitro, click, jingle, menu_music, background_music, beep };

[[nodiscard]] Sound sound_for(std::string_view clip_name);

// A mono clip at kSampleRate. A voice that plays once plays every sample; a looping voice plays
// up to loop_end, then again from loop_start (a swell or a tail stays outside the loop).
struct Clip {
    std::vector<float> samples;  // -1..1
    std::size_t loop_start = 0;
    std::size_t loop_end = 0;  // one past the loop's last sample
};

[[nodiscard]] Clip synthesize(Sound sound);

// Each sound made once and shared.
class ClipLibrary {
public:
    [[nodiscard]] std::shared_ptr<const Clip> get(Sound sound);

private:
    std::vector<std::shared_ptr<const Clip>> clips_ = std::vector<std::shared_ptr<const Clip>>(7);
};

}  // namespace cb::audio
