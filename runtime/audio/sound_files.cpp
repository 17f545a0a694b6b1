/*
 * Turns a sound's file into a mono Clip at the mixer's rate and keeps the result for later
 * requests. ClipLibrary::get() reads the whole file, hands its bytes to decode_ogg() and falls
 * back to synthesize() when that yields nothing, so a valid sound gets a clip either way.
 * decode_ogg() reads the loop tags first, then decodes and mixes down, then resamples, and last
 * converts the loop points, which are counted at the file's rate until then.
 */
#include "runtime/audio/sound_files.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

// The implementation is in Debian's libstb (the browser build compiles it in stb_vorbis.cpp).
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace cb::audio {

namespace {

// The value of a "NAME=digits" comment, when the comment is that one.
std::optional<std::size_t> tag(std::string_view comment, std::string_view name) {
    // The name must be given in capitals, since only the comment's letters are raised:
    // "loop_start=4800" matches LOOP_START and gives 4800.
    if (comment.size() <= name.size() || comment[name.size()] != '=') return std::nullopt;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(comment[i])) != name[i]) return std::nullopt;
    const std::string_view digits = comment.substr(name.size() + 1);
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The digits must fill the rest of the comment, so "LOOP_END=48x" and an empty value both
    // count as no tag.
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

struct Closer {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

}  // namespace

std::optional<Clip> decode_ogg(std::span<const std::uint8_t> bytes, std::string& error) {
    // stb_vorbis takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > INT_MAX) {
        error = "the file is too large";
        return std::nullopt;
    }
    int code = 0;
    // The decoder reads from bytes in place, so they must stay alive until it is closed; Closer
    // does that on every return path.
    const std::unique_ptr<stb_vorbis, Closer> v(
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr));
    if (!v) {
        error = "not an Ogg Vorbis stream (stb_vorbis error " + std::to_string(code) + ")";
        return std::nullopt;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v.get());
    if (info.channels < 1 || info.channels > 8 || info.sample_rate < 8000 || info.sample_rate > 192000) {
        error = "unsupported channels or sample rate";
        return std::nullopt;
    }
    const double rate = info.sample_rate;
    // Counted in samples at the file's rate, because the check comes before resampling: 300 s at
    // 44100 Hz is 13230000.
    const auto longest = static_cast<std::size_t>(kLongestSoundSeconds * rate);

    std::optional<std::size_t> loop_start, loop_end;
    const stb_vorbis_comment comments = stb_vorbis_get_comment(v.get());
    for (int i = 0; i < comments.comment_list_length; ++i) {
        const std::string_view c = comments.comment_list[i];
        // Where a tag occurs more than once, the last one that parses wins.
        if (auto s = tag(c, "LOOP_START")) loop_start = s;
        if (auto e = tag(c, "LOOP_END")) loop_end = e;
    }

    // Decoded a block at a time, mixed down to one channel.
    std::vector<float> mono;
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    for (;;) {
        // The last argument counts floats over all channels, while the result counts frames per
        // channel; 0 marks the end of the stream.
        const int frames = stb_vorbis_get_samples_float_interleaved(v.get(), info.channels, block.data(),
                                                                    static_cast<int>(block.size()));
        if (frames <= 0) break;
        for (int f = 0; f < frames; ++f) {
            float sum = 0;
            for (int ch = 0; ch < info.channels; ++ch)
                sum += block[static_cast<std::size_t>(f) * static_cast<std::size_t>(info.channels) +
                             static_cast<std::size_t>(ch)];
            // Averaging keeps the mix at the level of its channels. The clamp is needed because
            // lossy decoding can overshoot full scale.
            mono.push_back(std::clamp(sum / static_cast<float>(info.channels), -1.0f, 1.0f));
        }
        // Checked after each block, so an overlong file is dropped at most one block past the
        // limit instead of being decoded to its end.
        if (mono.size() > longest) {
            error = "longer than " + std::to_string(static_cast<int>(kLongestSoundSeconds)) + " s";
            return std::nullopt;
        }
    }
    // An error after some sound was decoded is not fatal: the part decoded so far is kept as the
    // clip.
    if (stb_vorbis_get_error(v.get()) != VORBIS__no_error && mono.empty()) {
        error = "the stream holds no sound it can decode";
        return std::nullopt;
    }
    if (mono.empty()) {
        error = "the stream holds no sound";
        return std::nullopt;
    }

    Clip clip;
    if (info.sample_rate == static_cast<unsigned>(kSampleRate)) {
        clip.samples = std::move(mono);
    } else {
        // Linear interpolation is plenty for the game's effects and music at these rates.
        const double step = rate / kSampleRate;
        // Counts the output positions that fall on or before the last input sample. Three samples
        // at 24000 Hz have a step of 0.5, giving 2 / 0.5 + 1 = 5 positions: 0, 0.5, 1, 1.5 and 2.
        // The subtraction relies on mono not being empty, as checked above.
        const auto n = static_cast<std::size_t>(std::floor(static_cast<double>(mono.size() - 1) / step)) + 1;
        clip.samples.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double at = static_cast<double>(i) * step;
            const auto k = static_cast<std::size_t>(at);
            const double f = at - static_cast<double>(k);
            // A position on the last input sample has no right neighbour, so that sample stands in
            // for it.
            const float b = k + 1 < mono.size() ? mono[k + 1] : mono[k];
            clip.samples[i] = static_cast<float>(mono[k] * (1 - f) + b * f);
        }
    }
    const double scale = kSampleRate / rate;
    // Scales a loop point to the new rate and caps it at the clip's length, so render() never
    // indexes past the samples. In a 44100 Hz file, 22050 becomes 24000.
    auto to_clip = [&](std::size_t at) {
        return std::min(static_cast<std::size_t>(std::llround(static_cast<double>(at) * scale)), clip.samples.size());
    };
    clip.loop_start = loop_start ? to_clip(*loop_start) : 0;
    clip.loop_end = loop_end ? to_clip(*loop_end) : clip.samples.size();
    // Loop points that are equal or reversed, also after the cap, fall back to looping the whole
    // clip.
    if (clip.loop_start >= clip.loop_end) {
        clip.loop_start = 0;
        clip.loop_end = clip.samples.size();
    }
    return clip;
}

ClipLibrary::ClipLibrary(std::string sounds_dir, Log* log) : dir_(std::move(sounds_dir)), log_(log) {}

// Fills the sound's slot on the first request and returns the same shared clip from then on. It
// takes no lock itself, so calls must not overlap; Mixer::update() makes them before locking its
// own mutex. A value outside the table, such as count_, gives null.
std::shared_ptr<const Clip> ClipLibrary::get(Sound sound) {
    const auto index = static_cast<std::size_t>(sound);
    if (index >= clips_.size()) return nullptr;
    auto& slot = clips_[index];
    if (slot) return slot;
    if (!dir_.empty()) {
        const std::string path = dir_ + "/" + std::string(file_name(sound)) + ".ogg";
        std::string error;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot be read";
        } else {
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (auto clip = decode_ogg(bytes, error)) slot = std::make_shared<const Clip>(std::move(*clip));
        }
        if (!slot && log_) log_->warning("sound " + path + ": " + error + "; the sound made in code plays instead");
    }
    // Also reached when no folder is set. Filling the slot here means a failed file is neither
    // tried nor warned about again.
    if (!slot) slot = std::make_shared<const Clip>(synthesize(sound));
    return slot;
}

}  // namespace cb::audio
