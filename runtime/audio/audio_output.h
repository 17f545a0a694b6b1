// The sound device: plays a Mixer through SDL2's audio at 48 kHz stereo (SDL converts when the
// device wants something else). Without a sound device the game runs silent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/log.h"
#include "runtime/audio/mixer.h"

namespace cb::audio {

class AudioOutput {
public:
    // Opens the device SDL names `device_name` (empty, or one that does not open: the default
    // device, with one warning for the latter) and starts playing `mixer` on it. When there is
    // no device, writes one info line to `log` and returns null: the caller runs silent.
    [[nodiscard]] static std::unique_ptr<AudioOutput> open(Mixer& mixer, Log& log, const std::string& device_name = {});
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
    [[nodiscard]] std::string driver() const;

private:
    AudioOutput(std::uint32_t device) : device_(device) {}
    std::uint32_t device_;
};

}  // namespace cb::audio
