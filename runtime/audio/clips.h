// The game's sounds. Each is an Ogg Vorbis file of the assets (sounds/<file name>.ogg, made by
// tools/make_sounds from the synthesis here, or an artist's file in its place); the synthesis is
// the stand-in when a file is missing or cannot be decoded (sound_files.h). A clip name is matched
// by the words in it (case and punctuation ignored), first match wins:
//   "engine", "motor"                           the engine: a diesel rumble whose pitch follows
//                                               the source's pitch (loops seamlessly)
//   "nitro", "nos", "boost", "whoosh"           the nitro whoosh (a swell, then a steady rush)
//   "click", "tap", "button"                    a short click
//   "complete", "win", "jingle", "success"      the completion jingle
//   "menu" with "music", or "menu" alone        the menu music (loops)
//   "music", "bgm", "background"                the background music of a drive (loops)
//   "horn", "honk"                              the bus's two-tone horn
//   "reverse", "backing"                        the reversing beep (loops: beep, pause)
//   "indicator", "blinker", "tick"              the indicator relay's tick and tock (loops)
//   "fuel", "pump"                              the fuel pump running (loops)
//   "coin", "cash", "paid"                      coins paid
//   "door"                                      the door's air ram and its thud
//   "brake", "hiss"                             the air brake let off
//   "board", "step", "passenger"                footsteps up into the bus
//   "ambience", "ambient", "city"               the street's hum (loops)
//   anything else                               a soft beep
// The names the scenes use: "menu_music", "click", "background_music", "level_complete",
// "nitro", "engine", "horn", "reverse_beep", "indicator_tick", "refuel", "coin", "door",
// "brake_hiss", "boarding", "city_ambience".
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace cb::audio {

inline constexpr int kSampleRate = 48000;

enum class Sound {
    engine,
    nitro,
    click,
    jingle,
    menu_music,
    background_music,
    beep,
    horn,
    reverse_beep,
    indicator_tick,
    refuel,
    coin,
    door,
    brake_hiss,
    boarding,
    ambience,
    count_
};
inline constexpr std::size_t kSoundCount = static_cast<std::size_t>(Sound::count_);

[[nodiscard]] Sound sound_for(std::string_view clip_name);
// The stem of the sound's file in the assets' sounds folder ("engine" for sounds/engine.ogg).
[[nodiscard]] std::string_view file_name(Sound sound);

// A mono clip at kSampleRate. A voice that plays once plays every sample; a looping voice plays
// up to loop_end, then again from loop_start (a swell or a tail stays outside the loop).
struct Clip {
    std::vector<float> samples;  // -1..1
    std::size_t loop_start = 0;
    std::size_t loop_end = 0;  // one past the loop's last sample
};

[[nodiscard]] Clip synthesize(Sound sound);

}  // namespace cb::audio
