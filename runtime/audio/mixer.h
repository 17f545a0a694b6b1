// Mixes the world's audio sources (platform/audio.h) into a stereo stream.
//
// update() runs on the main thread after each frame and reads the world; render() runs on the
// sound device's thread and writes samples; a lock keeps them apart. Per source:
//   - an enabled AudioSource on an active object that says it is playing has a voice; one that
//     stops, is disabled, loses its object or whose object goes inactive falls silent;
//   - a rising play_count (another play()) starts the sound again from its beginning, also after
//     a clip that plays once has ended;
//   - volume, mute and pitch apply at once (gain changes glide over 10 ms, so they never click);
//     pitch is the playback speed (0.05 to 4), so the engine tone follows the bus;
//   - the world's audio volume is the master volume;
//   - a sound is loaded the first time a source plays it.
// The sum goes through a soft limiter, so many sources at once never clip harshly.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core.h"
#include "runtime/audio/clips.h"
#include "runtime/audio/sound_files.h"

namespace cb::audio {

class Mixer {
public:
    // Sounds from the files in `sounds_dir` (sound_files.h); without one, the sounds made in code.
    explicit Mixer(std::string sounds_dir = {}, Log* log = nullptr) : clips_(std::move(sounds_dir), log) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Reads the world's sources; call it once a frame, after the frame.
    void update(const World& world);
    // Fills `frames` stereo frames (left, right interleaved) at kSampleRate.
    void render(float* stereo, int frames);
    // Voices that are making sound (not ended).
    [[nodiscard]] int sounding() const;

private:
    struct Voice {
        std::weak_ptr<const Component> source;
        const void* key = nullptr;
        std::string clip_name;
        std::shared_ptr<const Clip> clip;
        int play_count = 0;
        double position = 0;  // samples into the clip
        double rate = 1;
        bool loop = false;
        bool ended = false;
        float gain = 0;    // now
        float target = 0;  // asked for
    };

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    ClipLibrary clips_;
};

}  // namespace cb::audio
