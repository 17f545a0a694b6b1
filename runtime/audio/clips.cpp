/*
 * Computes the game's sounds sample by sample. A clip name goes through sound_for to a Sound, and
 * synthesize picks the builder that returns its finished Clip; whatever is not recognised ends as
 * the beep. The builders share no changing state: each fills its own buffer at kSampleRate and
 * makes its own Noise from the same seed, so a sound comes out the same each time. Layered sounds
 * start from a zeroed buffer and add their parts into it, so the parts may overlap. Builders also
 * set the loop range, usually the whole clip.
 */
#include "runtime/audio/clips.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>

namespace cb::audio {

namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kRate = kSampleRate;

bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// Rounds to the nearest sample, so a product that lands just under a whole number does not lose
// one: 0.045 s at 48 kHz is 2160 samples.
std::size_t samples_for(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kRate)); }

// A repeatable noise in -1..1.
class Noise {
public:
    // A xorshift generator. Its state must never be zero, since zero would shift and xor to zero
    // for ever; a nonzero start cannot get there.
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The low 24 bits fit a float exactly. Divided by 0x800000 they run from 0 to just under
        // 2, so the result reaches -1 but stays just below 1.
        return static_cast<float>(state_ & 0xffffff) / static_cast<float>(0x800000) - 1.0f;
    }

private:
    std::uint32_t state_ = 0x9e3779b9u;
};

double triangle(double phase) {  // phase in cycles
    // Dropping the whole cycles makes any phase valid. The wave starts at its peak: phase 0 gives
    // 1, 0.25 gives 0, 0.5 gives -1 and 0.75 gives 0 again.
    const double f = phase - std::floor(phase);
    return 4 * std::abs(f - 0.5) - 1;
}

// Note 69 is 440 Hz and twelve steps double it, so 81 is 880 Hz.
double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A plucked or held note added into `out`: attack, exponential decay, short release at its end.
void add_note(std::vector<float>& out, double start_s, double length_s, double hz, double level, double decay_s,
              bool soft) {
    const std::size_t start = samples_for(start_s);
    const std::size_t n = samples_for(length_s);
    // The release takes 30 ms, but at most 30% of the note, so that notes under 0.1 s keep some
    // body.
    const double release = std::min(0.03, length_s * 0.3);
    // The second test cuts a note off at the end of the buffer instead of writing past it.
    for (std::size_t i = 0; i < n && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The 8 ms rise starts at zero, so a note does not begin with a click.
        double env = std::min(1.0, t / 0.008) * std::exp(-t / decay_s);
        if (t > length_s - release) env *= std::max(0.0, (length_s - t) / release);
        const double phase = hz * t;
        // Soft notes are mostly triangle with a sine an octave up; the others are mostly sine with
        // the triangle an octave up.
        const double tone = soft ? 0.7 * triangle(phase) + 0.3 * std::sin(kTau * phase * 2)
                                 : 0.6 * std::sin(kTau * phase) + 0.4 * triangle(phase * 2);
        out[start + i] += static_cast<float>(level * env * tone);
    }
}

void add_kick(std::vector<float>& out, double start_s, double level) {
    const std::size_t start = samples_for(start_s);
    const std::size_t n = samples_for(0.18);
    double phase = 0;
    for (std::size_t i = 0; i < n && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch drops from 135 Hz towards 45 Hz, so the phase is summed sample by sample;
        // multiplying the current pitch by the time would bend it wrongly.
        phase += (45 + 90 * std::exp(-t / 0.03)) / kRate;
        out[start + i] += static_cast<float>(level * std::exp(-t / 0.06) * std::sin(kTau * phase));
    }
}

// Four bars of chords, bass and an arpeggio; every note ends inside the loop, so it loops seamlessly.
Clip song(double bpm, const std::array<std::array<int, 3>, 4>& chords, const std::array<int, 8>& arpeggio, bool kick) {
    // At 120 beats a minute a beat is 0.5 s and a bar 2 s, so the four bars make an 8 s clip.
    const double beat = 60.0 / bpm;
    const double bar = beat * 4;
    Clip c;
    c.samples.assign(samples_for(bar * 4), 0.0f);
    for (int b = 0; b < 4; ++b) {
        const double at = bar * b;
        const auto& chord = chords[static_cast<std::size_t>(b)];
        for (int note : chord) add_note(c.samples, at, bar, midi_hz(note), 0.06, 2.5, true);
        // The bass plays the chord's first note an octave down, twice a bar, the second time a
        // little quieter.
        add_note(c.samples, at, beat * 2, midi_hz(chord[0] - 12), 0.16, 0.6, false);
        add_note(c.samples, at + beat * 2, beat * 2, midi_hz(chord[0] - 12), 0.14, 0.6, false);
        for (int e = 0; e < 8; ++e) {
            const int step = arpeggio[static_cast<std::size_t>(e)];
            // A negative step is a rest.
            if (step < 0) continue;
            // Steps beyond the chord's three notes climb into the next octave. On the chord 60,
            // 64, 67, step 2 gives 67 and step 3 gives 60 + 12 = 72; the call below raises both by
            // one more octave.
            const int note = chord[static_cast<std::size_t>(step % 3)] + 12 * (step / 3);
            add_note(c.samples, at + beat * 0.5 * e, beat * 0.5, midi_hz(note + 12), 0.07, 0.25, false);
        }
        if (kick)
            for (int k = 0; k < 4; ++k) add_kick(c.samples, at + beat * k, 0.25);
    }
    c.loop_end = c.samples.size();
    return c;
}

Clip engine() {
    // 40 Hz at pitch 1; the clip holds a whole number of cycles so that it loops without a seam.
    constexpr int kCycleSamples = kSampleRate / 40;
    // Keep this a multiple of 4, since the stronger pulse comes round every four cycles. 24 cycles
    // of 1200 samples are 28800 samples, or 0.6 s.
    constexpr int kCycles = 24;
    Clip c;
    c.samples.resize(static_cast<std::size_t>(kCycleSamples) * kCycles);
    Noise noise;
    // A rough texture that repeats every cycle: noise, smoothed round the cycle twice.
    std::array<float, kCycleSamples> grit{};
    for (float& g : grit) g = noise.next();
    // Carried from the first pass into the second, so the start of the cycle is smoothed from its
    // end and the texture joins up where it repeats.
    float smooth = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (float& g : grit) g = smooth += 0.05f * (g - smooth);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double cycle = static_cast<double>(i) / kCycleSamples;
        // Firing pulses, one stronger in every four cycles.
        const double pulse = 0.8 + 0.2 * std::cos(kTau * cycle / 4);
        // The tones run at 1, 2 and 3 times the cycle and the grit is indexed within it, so each
        // part repeats exactly. The weights add up to 0.95, which keeps the sample below 0.6 *
        // 0.95 = 0.57.
        const double tone = 0.45 * std::sin(kTau * cycle) + 0.3 * std::sin(kTau * cycle * 2 + 0.5) +
                            0.15 * triangle(cycle * 3) + 0.05 * grit[i % kCycleSamples];
        c.samples[i] = static_cast<float>(0.6 * pulse * tone);
    }
    c.loop_end = c.samples.size();
    return c;
}

Clip whoosh() {
    // A swell of rushing air (0.4 s), a steady rush (looped while the nitro is held), a fade.
    const double swell = 0.4, steady = 1.2, fade = 0.35;
    Clip c;
    c.samples.resize(samples_for(swell + steady + fade));
    // The loop covers only the steady part, samples 19200 to 76800 at 48 kHz. The swell lies
    // before it and the fade after it.
    c.loop_start = samples_for(swell);
    c.loop_end = samples_for(swell + steady);
    Noise noise;
    double low = 0, band = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = t < swell            ? t / swell
                           : t < swell + steady ? 1.0
                                                : std::max(0.0, 1 - (t - swell - steady) / fade);
        // This is the smoothing factor of the filter below: a larger one lets more high noise
        // through. It climbs from 0.02 to 0.12 during the swell and meets the steady value without
        // a jump.
        const double bright = t < swell ? 0.02 + 0.1 * (t / swell) : 0.12;
        low += bright * (noise.next() - low);
        band += 0.5 * (low - band);
        // Taking away part of the smoother copy thins the lowest frequencies.
        c.samples[i] = static_cast<float>(0.9 * env * (low - 0.3 * band));
    }
    return c;
}

Clip click() {
    Clip c;
    c.samples.resize(samples_for(0.045));
    Noise noise;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // After 45 ms this has fallen to about 0.0006, so the clip can simply stop there.
        const double env = std::exp(-t / 0.006);
        c.samples[i] = static_cast<float>(env * (0.5 * std::sin(kTau * 1800 * t) + 0.25 * noise.next()));
    }
    c.loop_end = c.samples.size();
    return c;
}

Clip jingle() {
    Clip c;
    c.samples.assign(samples_for(1.3), 0.0f);
    const std::array<int, 4> notes{72, 76, 79, 84};  // C E G C, rising
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The notes start 0.13 s apart, and each 0.2 s note overlaps the next. The last starts at
        // 0.39 s and rings for 0.85 s, ending at 1.24 s, inside the 1.3 s buffer.
        const bool last = i + 1 == notes.size();
        add_note(c.samples, 0.13 * static_cast<double>(i), last ? 0.85 : 0.2, midi_hz(notes[i]), 0.35,
                 last ? 0.4 : 0.15, false);
    }
    c.loop_end = c.samples.size();
    return c;
}

Clip beep() {
    Clip c;
    c.samples.resize(samples_for(0.2));
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Rises over 10 ms and falls over the last 50 ms, so neither end clicks.
        const double env = std::min(1.0, t / 0.01) * std::min(1.0, (0.2 - t) / 0.05);
        c.samples[i] = static_cast<float>(0.25 * env * std::sin(kTau * 660 * t));
    }
    c.loop_end = c.samples.size();
    return c;
}

// Makes a looping clip join up: its last `fade` samples are faded out over its first ones, which
// fade in, and the clip is cut to the loop.
void close_loop(Clip& c, std::size_t fade) {
    // The clip must be longer than the fade: the subtraction is unsigned and would wrap round.
    const std::size_t n = c.samples.size() - fade;
    for (std::size_t i = 0; i < fade; ++i) {
        const float in = static_cast<float>(i) / static_cast<float>(fade);
        // At i = 0 the result is wholly the old sample n, which followed the sample that now ends
        // the clip, so the jump back continues the wave. The two weights add up to 1 throughout.
        c.samples[i] = c.samples[i] * in + c.samples[n + i] * (1 - in);
    }
    c.samples.resize(n);
    c.loop_start = 0;
    c.loop_end = n;
}

// Two notes a major third apart with their overtones, as a bus's air horn sounds.
Clip horn() {
    const double length = 0.7;
    Clip c;
    c.samples.resize(samples_for(length));
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, t / 0.02) * std::min(1.0, (length - t) / 0.08);
        double tone = 0;
        for (double hz : {311.0, 392.0})
            for (int k = 1; k <= 5; ++k) tone += std::sin(kTau * hz * k * t) / (k + 0.5);
        // The ten overtones can add up to about 3.5. tanh squeezes that below 1, which holds the
        // output under 0.2 and adds some harshness.
        c.samples[i] = static_cast<float>(0.2 * env * std::tanh(1.5 * tone));
    }
    c.loop_end = c.samples.size();
    return c;
}

// A 1 kHz beep of 0.4 s and a pause as long: looped while the bus reverses.
Clip reverse_beep() {
    Clip c;
    c.samples.assign(samples_for(0.8), 0.0f);
    // Only the first half is written; the rest keeps the zeros from assign and is the pause.
    const std::size_t on = samples_for(0.4);
    for (std::size_t i = 0; i < on; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Reaches zero at 0.4 s, so the tone runs into the silence without a click.
        const double env = std::min(1.0, t / 0.005) * std::min(1.0, (0.4 - t) / 0.01);
        c.samples[i] =
            static_cast<float>(0.3 * env * (0.8 * std::sin(kTau * 1000 * t) + 0.2 * std::sin(kTau * 3000 * t)));
    }
    c.loop_end = c.samples.size();
    return c;
}

// The indicator relay: a tick as the lamps light and a softer tock as they go out, 0.7 s a round.
Clip indicator_tick() {
    Clip c;
    c.samples.assign(samples_for(0.7), 0.0f);
    Noise noise;
    for (auto [at, level, hz] : {std::tuple{0.0, 0.85, 2400.0}, std::tuple{0.35, 0.55, 1700.0}}) {
        const std::size_t start = samples_for(at);
        // There is no bounds test here, so each start time plus 0.03 s has to stay within the 0.7
        // s buffer; the later one ends at 0.38 s.
        for (std::size_t i = 0; i < samples_for(0.03); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double env = std::exp(-t / 0.004);
            c.samples[start + i] +=
                static_cast<float>(level * env * (0.7 * std::sin(kTau * hz * t) + 0.3 * noise.next()));
        }
    }
    c.loop_end = c.samples.size();
    return c;
}

// The fuel pump: a motor's hum and the rush of fuel in the hose.
Clip refuel() {
    Clip c;
    const double length = 2.0;
    // The extra 0.2 s is used up by close_loop, which leaves exactly 2 s.
    c.samples.resize(samples_for(length) + samples_for(0.2));
    Noise noise;
    double low = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        low += 0.08 * (noise.next() - low);
        // The hum at 100, 200 and 300 Hz and the 6 Hz flutter all make whole cycles in 2 s. The
        // cross-fade therefore blends equal phases of them, and only the noise really changes
        // over. Other frequencies should keep to this.
        const double hum = 0.5 * std::sin(kTau * 100 * t) + 0.25 * std::sin(kTau * 200 * t) + 0.1 * triangle(300 * t);
        const double flutter = 1 + 0.15 * std::sin(kTau * 6 * t);
        c.samples[i] = static_cast<float>(0.3 * hum + 0.9 * flutter * low);
    }
    close_loop(c, samples_for(0.2));
    return c;
}

// Coins paid: two bright bell notes, the second higher.
Clip coin() {
    Clip c;
    c.samples.assign(samples_for(0.6), 0.0f);
    for (auto [at, note] : {std::pair{0.0, 83}, std::pair{0.08, 88}}) {
        // The second note enters at 0.08 s, while the first still rings to the end of the clip.
        const std::size_t start = samples_for(at);
        const double hz = midi_hz(note);
        for (std::size_t i = 0; start + i < c.samples.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.12);
            // The overtone is not a whole multiple of the note, which gives the metallic ring of a
            // bell.
            const double tone = std::sin(kTau * hz * t) + 0.4 * std::sin(kTau * hz * 2.76 * t);
            c.samples[start + i] += static_cast<float>(0.25 * env * tone);
        }
    }
    // The last samples fade to nothing.
    const std::size_t tail = samples_for(0.05);
    // Counts back from the end: the last sample is multiplied by 0, and the factor nears 1 at 50
    // ms before it.
    for (std::size_t i = 0; i < tail; ++i) c.samples[c.samples.size() - 1 - i] *= static_cast<float>(i) / tail;
    c.loop_end = c.samples.size();
    return c;
}

// Air let out of a valve: noise, bright, falling away over `length` seconds.
void add_hiss(std::vector<float>& out, double start_s, double length, double level, Noise& noise) {
    const std::size_t start = samples_for(start_s);
    double low = 0;
    for (std::size_t i = 0; i < samples_for(length) && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double n = noise.next();
        low += 0.3 * (n - low);
        // The squared fall gives a quarter of the level at half the length and zero at the end.
        const double env = std::min(1.0, t / 0.01) * std::pow(1 - t / length, 2);
        // Subtracting the smoothed noise leaves its high frequencies, the opposite of the low rush
        // in whoosh.
        out[start + i] += static_cast<float>(level * env * (n - low));
    }
}

// The door: the air ram's hiss, then the leaves meeting their stops.
Clip door() {
    Clip c;
    c.samples.assign(samples_for(0.9), 0.0f);
    Noise noise;
    add_hiss(c.samples, 0, 0.6, 0.5, noise);
    // The thud begins 0.05 s before the hiss has died away, so there is no gap between them.
    const std::size_t start = samples_for(0.55);
    for (std::size_t i = 0; start + i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The factor on t falls quickly from 130 towards 70, which makes the thud drop in pitch.
        c.samples[start + i] +=
            static_cast<float>(0.5 * std::exp(-t / 0.05) * std::sin(kTau * (70 + 60 * std::exp(-t / 0.02)) * t));
    }
    c.loop_end = c.samples.size();
    return c;
}

// The air brake let off as the bus comes to rest.
Clip brake_hiss() {
    Clip c;
    c.samples.assign(samples_for(0.7), 0.0f);
    Noise noise;
    // The hiss is as long as the clip, so it reaches silence just as the buffer ends.
    add_hiss(c.samples, 0, 0.7, 0.6, noise);
    c.loop_end = c.samples.size();
    return c;
}

// Footsteps up the bus's steps: three soft thuds, rising.
Clip boarding() {
    Clip c;
    c.samples.assign(samples_for(1.0), 0.0f);
    Noise noise;
    for (int k = 0; k < 3; ++k) {
        // The thuds start at 0, 0.3 and 0.6 s. The last ends at 0.72 s, inside the 1 s buffer,
        // which the inner loop relies on as it makes no bounds test.
        const std::size_t start = samples_for(0.3 * k);
        double low = 0;
        for (std::size_t i = 0; i < samples_for(0.12); ++i) {
            const double t = static_cast<double>(i) / kRate;
            low += 0.05 * (noise.next() - low);
            const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.03);
            const double thud = std::sin(kTau * (90 + 20 * k) * t);
            // Such heavy smoothing leaves the noise faint, hence the factor 4.
            c.samples[start + i] += static_cast<float>(0.45 * env * (0.6 * thud + 4 * low));
        }
    }
    c.loop_end = c.samples.size();
    return c;
}

// The city's hum: a low rumble of far traffic with cars passing now and then.
Clip ambience() {
    Clip c;
    const double length = 8.0;
    c.samples.resize(samples_for(length) + samples_for(0.5));
    Noise noise;
    double rumble = 0, rush = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double n = noise.next();
        // Both layers filter the same noise: the small factor keeps only the deep rumble, the
        // larger one lets the brighter tyre rush through.
        rumble += 0.01 * (n - rumble);
        rush += 0.12 * (n - rush);
        // Cars passing at 1.5 s, 4.2 s and 6.5 s, each a swell of tyre noise.
        double passing = 0;
        // Each pass is a bell curve. At its centre the rush is weighted 0.08 + 0.3 = 0.38, against
        // 0.08 when no car is near.
        for (double at : {1.5, 4.2, 6.5}) passing += std::exp(-std::pow((t - at) / 0.6, 2));
        c.samples[i] = static_cast<float>(2.5 * rumble + (0.08 + 0.3 * passing) * rush);
    }
    close_loop(c, samples_for(0.5));
    return c;
}

}  // namespace

Sound sound_for(std::string_view clip_name) {
    std::string s;
    // Keeps letters and digits in lower case, so "Menu_Music 01" is searched as "menumusic01". The
    // unsigned char matters: isalnum is undefined for negative values.
    for (unsigned char ch : clip_name)
        if (std::isalnum(ch)) s.push_back(static_cast<char>(std::tolower(ch)));
    // The first match wins, so the order of these tests is part of the result: "MenuMusic" is the
    // menu's music because "menu" is tested before "music", and "HornButton" is a click. Words
    // match anywhere in the name, so put a new short word where it cannot catch the later ones.
    if (has(s, "engine") || has(s, "motor")) return Sound::engine;
    if (has(s, "nitro") || has(s, "nos") || has(s, "boost") || has(s, "whoosh")) return Sound::nitro;
    if (has(s, "click") || has(s, "tap") || has(s, "button")) return Sound::click;
    if (has(s, "complete") || has(s, "win") || has(s, "jingle") || has(s, "success")) return Sound::jingle;
    if (has(s, "menu")) return Sound::menu_music;
    if (has(s, "music") || has(s, "bgm") || has(s, "background")) return Sound::background_music;
    if (has(s, "horn") || has(s, "honk")) return Sound::horn;
    if (has(s, "reverse") || has(s, "backing")) return Sound::reverse_beep;
    if (has(s, "indicator") || has(s, "blinker") || has(s, "tick")) return Sound::indicator_tick;
    if (has(s, "fuel") || has(s, "pump")) return Sound::refuel;
    if (has(s, "coin") || has(s, "cash") || has(s, "paid")) return Sound::coin;
    if (has(s, "door")) return Sound::door;
    if (has(s, "brake") || has(s, "hiss")) return Sound::brake_hiss;
    if (has(s, "board") || has(s, "step") || has(s, "passenger")) return Sound::boarding;
    if (has(s, "ambience") || has(s, "ambient") || has(s, "city")) return Sound::ambience;
    return Sound::beep;
}

std::string_view file_name(Sound sound) {
    // Indexed by the enum's value, so the names must stand in the order of Sound. A missing name
    // would still compile and leave an empty one at the end.
    static constexpr std::array<std::string_view, kSoundCount> kNames{
        "engine", "nitro",      "click",        "level_complete", "menu_music", "background_music",
        "beep",   "horn",       "reverse_beep", "indicator_tick", "refuel",     "coin",
        "door",   "brake_hiss", "boarding",     "city_ambience"};
    const auto i = static_cast<std::size_t>(sound);
    return i < kNames.size() ? kNames[i] : "beep";
}

// Every call computes the clip afresh and returns it by value.
Clip synthesize(Sound sound) {
    switch (sound) {
        case Sound::engine:
            return engine();
        case Sound::nitro:
            return whoosh();
        case Sound::click:
            return click();
        case Sound::jingle:
            return jingle();
        case Sound::menu_music:
            // C, A minor, F, G at 120 beats a minute.
            return song(120, {{{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}}, {0, 1, 2, 3, 2, 1, 0, 1},
                        false);
        case Sound::background_music:
            // A minor, F, C, G at 104 beats a minute, with a kick on every beat.
            return song(104, {{{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}}}, {0, -1, 2, 1, 3, -1, 2, 1},
                        true);
        case Sound::beep:
            return beep();
        case Sound::horn:
            return horn();
        case Sound::reverse_beep:
            return reverse_beep();
        case Sound::indicator_tick:
            return indicator_tick();
        case Sound::refuel:
            return refuel();
        case Sound::coin:
            return coin();
        case Sound::door:
            return door();
        case Sound::brake_hiss:
            return brake_hiss();
        case Sound::boarding:
            return boarding();
        case Sound::ambience:
            return ambience();
        // Leaves the switch for the beep, as does a value outside the enum. With no default label,
        // a compiler can warn when a new Sound has no case.
        case Sound::count_:
            break;
    }
    return beep();
}

}  // namespace cb::audio
