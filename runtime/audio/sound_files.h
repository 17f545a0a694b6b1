// The game's sounds as files: Ogg Vorbis, decoded through stb_vorbis. A file is mono or stereo
// (stereo is mixed down) at any rate (resampled to kSampleRate); its loop, where it has one, is
// given by the comments LOOP_START and LOOP_END, in samples at the file's rate (a looping voice
// without them loops the whole clip).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/log.h"
#include "runtime/audio/clips.h"

namespace cb::audio {

// The longest sound a file may hold; a longer one is refused rather than filling memory.
inline constexpr double kLongestSoundSeconds = 300;

// The clip in an Ogg Vorbis file's bytes, or nothing (with the reason in `error`) when they are
// not a Vorbis stream it can play.
[[nodiscard]] std::optional<Clip> decode_ogg(std::span<const std::uint8_t> bytes, std::string& error);

// Each sound loaded once and shared: from `<sounds_dir>/<file name>.ogg`; a file that is missing
// or cannot be decoded is one warning line and the sound made in code instead.
class ClipLibrary {
public:
    // Without a folder (empty), every sound is made in code, with no warning.
    explicit ClipLibrary(std::string sounds_dir = {}, Log* log = nullptr);

    [[nodiscard]] std::shared_ptr<const Clip> get(Sound sound);

private:
    std::string dir_;
    Log* log_;
    std::array<std::shared_ptr<const Clip>, kSoundCount> clips_{};
};

}  // namespace cb::audio
