/*
 * Starts SDL's audio, opens one playback device and lets SDL pull sound from a Mixer through a
 * callback. An object exists only while a device is open: a failed open gives back the subsystem
 * it started, and the destructor closes the device before doing the same. The callback holds a
 * bare pointer to the mixer, which must therefore outlive the AudioOutput.
 */
#include "runtime/audio/audio_output.h"

#include <SDL.h>

namespace cb::audio {

namespace {

void fill(void* userdata, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(userdata);
    // SDL counts bytes and the mixer frames: at 8 bytes a stereo float frame, 8192 bytes are 1024
    // frames.
    mixer->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * 2));
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::open(Mixer& mixer, Log& log, const std::string& device_name) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.info(std::string("no sound: SDL's audio does not start (") + SDL_GetError() + "); the game runs silent");
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fill;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = 0;
    if (!device_name.empty()) {
        device = SDL_OpenAudioDevice(device_name.c_str(), 0, &want, &have, 0);
        if (device == 0)
            log.warning("the sound device \"" + device_name + "\" cannot be opened (" + SDL_GetError() +
                        "); the system's default plays instead");
    }
    if (device == 0) device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        log.info(std::string("no sound device (") + SDL_GetError() + "); the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; no callback runs before this.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<AudioOutput>(new AudioOutput(device));
}

AudioOutput::~AudioOutput() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string AudioOutput::driver() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace cb::audio
