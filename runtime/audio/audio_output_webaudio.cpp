// The sound device in a browser page: Web Audio, the mixer pulled a block at a time by a script
// processor on the page's own thread. Browsers start a page's sound only after a touch or a
// click: the context is made suspended, and the page resumes it on the first one (index.html).
#include <emscripten.h>

#include "runtime/audio/audio_output.h"

namespace {
cb::audio::Mixer* g_mixer = nullptr;
}

// Fills `frames` stereo frames at `out` (left, right interleaved), as the page's sound asks.
extern "C" EMSCRIPTEN_KEEPALIVE void citybus_audio_fill(float* out, int frames) {
    if (g_mixer) {
        g_mixer->render(out, frames);
        return;
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = 0;
}

// clang-format off
EM_JS(int, cb_audio_open, (int sample_rate), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    let context;
    try {
        context = new Context({sampleRate: sample_rate});
    } catch (e) {
        return 0;
    }
    const frames = 1024;
    const block = _malloc(frames * 2 * 4);
    const node = context.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = (event) => {
        const left = event.outputBuffer.getChannelData(0);
        const right = event.outputBuffer.getChannelData(1);
        const n = Math.min(left.length, frames);
        _citybus_audio_fill(block, n);
        const samples = HEAPF32.subarray(block >> 2, (block >> 2) + n * 2);
        for (let i = 0; i < n; ++i) {
            left[i] = samples[2 * i];
            right[i] = samples[2 * i + 1];
        }
    };
    node.connect(context.destination);
    Module.citybusAudio = context;
    return 1;
});
// clang-format on

namespace cb::audio {

std::unique_ptr<AudioOutput> AudioOutput::open(Mixer& mixer, Log& log, const std::string& /*device_name*/) {
    if (!cb_audio_open(kSampleRate)) {
        log.info("no sound: this browser has no Web Audio at 48 kHz; the game runs silent");
        return nullptr;
    }
    g_mixer = &mixer;
    return std::unique_ptr<AudioOutput>(new AudioOutput(1));
}

AudioOutput::~AudioOutput() {
    g_mixer = nullptr;
    EM_ASM({
        if (Module.citybusAudio) Module.citybusAudio.close();
        Module.citybusAudio = null;
    });
}

std::string AudioOutput::driver() const { return device_ != 0 ? "webaudio" : ""; }

}  // namespace cb::audio
