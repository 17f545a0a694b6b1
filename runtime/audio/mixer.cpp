/*
 * Turns the sources found in the world into a list of voices, and the voices into interleaved
 * samples. update() rebuilds the list on every call, moving over the voice of a source that still
 * plays so that its position and gain carry on, while render() advances the position, the gain and
 * the ended flag. Both hold mutex_ while they touch voices_; clips_ is used by update() alone,
 * outside the lock.
 */
#include "runtime/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio.h"

namespace cb::audio {

namespace {

constexpr float kGlidePerSample = 1.0f / (kSampleRate / 100.0f);  // full scale in 10 ms

float limit(float x) {
    // Linear up to 0.8, then rounding off toward 1.
    const float a = std::abs(x);
    if (a <= 0.8f) return x;
    const float over = a - 0.8f;
    // The slope is 1 on both sides of 0.8, so the curve has no kink there. A sum of 1.0 gives 0.8
    // + 0.2 * tanh(1), about 0.95.
    return std::copysign(0.8f + 0.2f * std::tanh(over / 0.2f), x);
}

}  // namespace

void Mixer::update(const World& world) {
    const float master = std::clamp(world.audio_volume(), 0.0f, 1.0f);
    std::vector<const AudioSource*> sources;
    for (const AudioSource* s : world.find_components<AudioSource>())
        if (s->enabled()) sources.push_back(s);
    // Sounds are loaded (decoded from their files) here, before the lock, so that the device's
    // thread never waits on a decode.
    std::vector<std::shared_ptr<const Clip>> clips;
    clips.reserve(sources.size());
    // Runs parallel to sources, with null for a stopped one, so a sound is not loaded before
    // something plays it.
    for (const AudioSource* s : sources) clips.push_back(s->playing() ? clips_.get(sound_for(s->clip)) : nullptr);

    std::lock_guard lock(mutex_);
    std::vector<Voice> next;
    next.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const AudioSource* s = sources[i];
        // The address alone is not enough: a new source can be allocated where a destroyed one
        // was, and the expired weak_ptr tells the two apart.
        auto same = [&](const Voice& v) { return v.key == s && !v.source.expired(); };
        auto it = std::find_if(voices_.begin(), voices_.end(), same);
        if (!s->playing()) continue;  // a stopped source loses its voice
        Voice v;
        const bool fresh = it == voices_.end();
        if (!fresh) v = std::move(*it);
        // An ended voice stays in the list with its flag set, so a clip that has played out
        // remains silent until play_count rises or the clip name changes.
        const bool restart = fresh || s->play_count() > v.play_count || v.clip_name != s->clip;
        if (restart) {
            if (fresh || v.clip_name != s->clip) {
                v.clip = clips[i];
                v.clip_name = s->clip;
            }
            v.source = s->shared_from_this();
            v.key = s;
            v.position = 0;
            v.ended = false;
            v.gain = 0;  // glides in, so a restart never clicks
        }
        v.play_count = s->play_count();
        v.loop = s->loop;
        v.rate = std::clamp(static_cast<double>(s->pitch), 0.05, 4.0);
        // Muting only takes the gain to 0; render() still moves the position on, so an unmuted
        // source is heard from further into its clip.
        v.target = s->muted() ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f) * master;
        next.push_back(std::move(v));
    }
    voices_ = std::move(next);
}

void Mixer::render(float* stereo, int frames) {
    std::fill(stereo, stereo + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.ended || !v.clip || v.clip->samples.empty()) continue;
        const std::vector<float>& s = v.clip->samples;
        const double end = static_cast<double>(v.loop && v.clip->loop_end > 0 ? v.clip->loop_end : s.size());
        const double loop_start = static_cast<double>(std::min(v.clip->loop_start, s.size() - 1));
        for (int i = 0; i < frames; ++i) {
            if (v.position >= end) {
                if (!v.loop) {
                    v.ended = true;
                    break;
                }
                // The overshoot is carried into the loop, which keeps its timing exact at any
                // rate: with a loop from 200 to 1000, position 1001.5 becomes 201.5. The lower
                // bound of 1.0 keeps the divisor from being zero.
                v.position = loop_start + std::fmod(v.position - end, std::max(end - loop_start, 1.0));
            }
            const auto at = static_cast<std::size_t>(v.position);
            const auto frac = static_cast<float>(v.position - static_cast<double>(at));
            const float a = s[at];
            // After the clip's last sample, a looping voice blends toward the loop's start and one
            // that plays once blends toward silence.
            const float b = at + 1 < s.size() ? s[at + 1] : (v.loop ? s[static_cast<std::size_t>(loop_start)] : 0.0f);
            v.gain += std::clamp(v.target - v.gain, -kGlidePerSample, kGlidePerSample);
            const float sample = (a + (b - a) * frac) * v.gain;
            stereo[2 * static_cast<std::ptrdiff_t>(i)] += sample;
            stereo[2 * static_cast<std::ptrdiff_t>(i) + 1] += sample;
            v.position += v.rate;
        }
    }
    for (int i = 0; i < frames * 2; ++i) stereo[i] = limit(stereo[i]);
}

int Mixer::sounding() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.ended; }));
}

}  // namespace cb::audio
