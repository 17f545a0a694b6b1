// The mixer: which sources are heard, restarts, ends and loops, pitch, volumes; and the sounds
// made in code.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/audio.h"
#include "runtime/audio/clips.h"
#include "runtime/audio/mixer.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

using audio::kSampleRate;

struct MixerFixture : ::testing::Test {
    TestLog log;
    World world{Services{.log = &log}};
    audio::Mixer mixer;

    // The source is created silent: a test has to call play() itself. Looping is the default so
    // that the sound is still going when a later listen() measures it.
    AudioSource& source(const std::string& clip, bool loop = true) {
        AudioSource& s = world.create(clip + "Source").add<AudioSource>();
        s.clip = clip;
        s.loop = loop;
        return s;
    }
    // One frame of the world, then `seconds` of sound; the left channel.
    std::vector<float> listen(double seconds) {
        // Sources are read in update() and rendered from there, so a change made between two calls
        // is first heard in the next one. The mixer lives across calls, which makes successive
        // recordings consecutive stretches of one sound. The world steps a single frame however
        // many seconds are rendered.
        world.step_frame(16667);
        mixer.update(world);
        const int frames = static_cast<int>(seconds * kSampleRate);
        std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
        mixer.render(stereo.data(), frames);
        std::vector<float> left;
        for (int i = 0; i < frames; ++i) {
            // Samples are interleaved, left at 2i and right at 2i + 1. Both must match exactly, so
            // returning the left channel loses nothing.
            EXPECT_EQ(stereo[2 * static_cast<std::size_t>(i)], stereo[2 * static_cast<std::size_t>(i) + 1]);
            left.push_back(stereo[2 * static_cast<std::size_t>(i)]);
        }
        return left;
    }
};

// Root mean square of the samples from index `from` on. A `from` at or past the end gives 0, the
// same as silence, so a check for silence has to start inside the recording.
float rms(const std::vector<float>& s, std::size_t from = 0) {
    double sum = 0;
    for (std::size_t i = from; i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
    return s.size() > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(s.size() - from))) : 0.0f;
}

// Rising zero crossings a second of the sound's low part (a 1 ms moving average).
double crossings_per_second(const std::vector<float>& s) {
    constexpr std::size_t kWindow = kSampleRate / 1000;
    std::vector<float> low;
    double sum = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        sum += s[i];
        // A running sum: each step adds the newest sample and drops the one that has left the
        // window, so `low` gets its first mean once kWindow samples are in.
        if (i >= kWindow) sum -= s[i - kWindow];
        if (i + 1 >= kWindow) low.push_back(static_cast<float>(sum / kWindow));
    }
    int n = 0;
    // Strictly below zero, then at or above it, counts one per cycle even when the signal rests on
    // zero: -0.1, 0, 0, 0.2 is one crossing, and 0.1, 0, 0.1 is none.
    for (std::size_t i = 1; i < low.size(); ++i) n += (low[i - 1] < 0 && low[i] >= 0) ? 1 : 0;
    return n / (static_cast<double>(s.size()) / kSampleRate);
}

TEST_F(MixerFixture, NoSourceNoSound) {
    const auto s = listen(0.1);
    EXPECT_EQ(rms(s), 0.0f);
    EXPECT_EQ(mixer.sounding(), 0);
}

struct HeardCase {
    const char* name;
    // One case destroys the source's object, so the reference must not be used after this call.
    std::function<void(World&, AudioSource&)> change;  // after the source has been heard
    bool heard;
};

class HeardTest : public MixerFixture, public ::testing::WithParamInterface<HeardCase> {};

TEST_P(HeardTest, SourceIsHeardOnlyWhileItShouldBe) {
    AudioSource& s = source("menu_music");
    s.play();
    // Proves that the source was sounding first; without it the silent cases would pass for a
    // source that had not started.
    ASSERT_GT(rms(listen(0.2)), 0.01f);
    GetParam().change(world, s);
    listen(0.05);  // the gain glides for 10 ms
    // The glide falls inside the 50 ms thrown away above, so the silent cases can demand exactly 0
    // and not merely a quiet signal.
    const float after = rms(listen(0.2));
    if (GetParam().heard)
        EXPECT_GT(after, 0.01f);
    else
        EXPECT_EQ(after, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HeardTest,
    ::testing::Values(HeardCase{"unchanged", [](World&, AudioSource&) {}, true},
                      HeardCase{"stopped", [](World&, AudioSource& s) { s.stop(); }, false},
                      HeardCase{"muted", [](World&, AudioSource& s) { s.mute(); }, false},
                      HeardCase{"muted_then_unmuted",
                                [](World&, AudioSource& s) {
                                    // Both calls fall between two updates, so the mixer meets just
                                    // the final, unmuted state.
                                    s.mute();
                                    s.unmute();
                                },
                                true},
                      HeardCase{"volume_zero", [](World&, AudioSource& s) { s.volume = 0; }, false},
                      HeardCase{"master_volume_zero", [](World& w, AudioSource&) { w.set_audio_volume(0); }, false},
                      HeardCase{"object_inactive", [](World&, AudioSource& s) { s.object().set_active(false); }, false},
                      HeardCase{"component_disabled", [](World&, AudioSource& s) { s.set_enabled(false); }, false},
                      HeardCase{"object_destroyed", [](World& w, AudioSource& s) { w.destroy(s.object()); }, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(MixerFixture, NeverPlayedIsSilentMutedFromTheStartIsSilent) {
    source("menu_music");
    EXPECT_EQ(rms(listen(0.2)), 0.0f);
    AudioSource& muted = source("background_music");
    // Muted before play(): starting the sound must not lift the mute. The unplayed source from
    // above is still in the world and has to stay silent too.
    muted.mute();
    muted.play();
    EXPECT_EQ(rms(listen(0.2)), 0.0f);
}

// Another play() starts the sound again from its beginning, also once a clip has ended.
TEST_F(MixerFixture, RisingPlayCountRestartsTheSound) {
    AudioSource& s = source("level_complete", false);
    s.play();
    const auto first = listen(0.3);
    listen(2.0);  // the jingle (1.3 s) is over
    EXPECT_EQ(mixer.sounding(), 0);
    s.play();
    const auto again = listen(0.3);
    // Equal sample for sample: a restart goes back to the very first sample and renders the same
    // values again.
    EXPECT_EQ(again, first);
    // Now 0.4 s into the 1.3 s jingle, so the next play() interrupts a clip that is still
    // sounding. Matching `first` exactly also shows that no tail of the interrupted playback is
    // mixed in.
    listen(0.1);
    s.play();
    EXPECT_EQ(listen(0.3), first);
}

TEST_F(MixerFixture, ClipPlayedOnceEndsLoopedGoesOn) {
    AudioSource& once = source("click", false);
    once.play();
    const auto s = listen(0.2);
    // The first 20 ms lie within the click, and the silence check below starts at 100 ms, well
    // after its end.
    EXPECT_GT(rms(std::vector<float>(s.begin(), s.begin() + kSampleRate / 50)), 0.01f);
    EXPECT_EQ(rms(s, kSampleRate / 10), 0.0f);  // the click lasts 45 ms
    EXPECT_TRUE(once.playing());                // the component still says so; nothing sounds
    EXPECT_EQ(mixer.sounding(), 0);

    // The ended source stays in the world and still reports playing(), so a count of 1 means that
    // later updates do not revive it. One second is over twenty click lengths, which a sound that
    // did not loop could not fill.
    AudioSource& looped = source("click", true);
    looped.play();
    listen(1.0);
    EXPECT_EQ(mixer.sounding(), 1);
}

// Pitch is the playback speed: the engine tone at pitch 2 runs twice as fast.
TEST_F(MixerFixture, EngineToneFollowsThePitch) {
    AudioSource& engine = source("BusEngine");
    engine.play();
    const double at_one = crossings_per_second(listen(1.0));
    engine.pitch = 2;
    // Lets the new pitch settle before measuring, so that the second count holds a single speed.
    listen(0.05);
    const double at_two = crossings_per_second(listen(1.0));
    // Guards the ratio below: with few or no crossings it would be coarse or a division by zero.
    // At 40 crossings a second, for example, pitch 2 has to give between 76 and 84.
    EXPECT_GT(at_one, 30);
    EXPECT_NEAR(at_two / at_one, 2.0, 0.1);
}

TEST_F(MixerFixture, VolumesScaleTheSound) {
    AudioSource& s = source("engine");
    s.volume = 0.4f;
    s.play();
    listen(0.05);
    const float full = rms(listen(0.5));
    // The master volume multiplies the source's own: 0.4 becomes 0.4 x 0.5 = 0.2, so the loudness
    // ratio is 0.5 whatever the sound's level.
    world.set_audio_volume(0.5f);
    listen(0.05);
    const float half_master = rms(listen(0.5));
    EXPECT_NEAR(half_master / full, 0.5f, 0.05f);
}

// Twelve sources at once add up in the mix, yet each output sample has to stay within -1 to 1.
TEST_F(MixerFixture, ManySourcesNeverLeaveTheRange) {
    for (int i = 0; i < 12; ++i) {
        AudioSource& s = source("engine" + std::to_string(i));
        s.play();
    }
    for (float v : listen(0.5)) ASSERT_LE(std::abs(v), 1.0f);
}

// --- the sounds -----------------------------------------------------------------------------------

struct NameCase {
    const char* clip;
    audio::Sound sound;
};

class SoundNameTest : public ::testing::TestWithParam<NameCase> {};

// Pairs such as menu_music and MenuMusic show that case and separators do not matter, and
// clicksoundaudio that extra text is allowed. A name matching no known sound, such as whistle,
// falls back to the beep.
TEST_P(SoundNameTest, ClipNameChoosesTheSound) { EXPECT_EQ(audio::sound_for(GetParam().clip), GetParam().sound); }

INSTANTIATE_TEST_SUITE_P(
    Names, SoundNameTest,
    ::testing::Values(NameCase{"menu_music", audio::Sound::menu_music}, NameCase{"MenuMusic", audio::Sound::menu_music},
                      NameCase{"background_music", audio::Sound::background_music},
                      NameCase{"BGmusic", audio::Sound::background_music}, NameCase{"click", audio::Sound::click},
                      NameCase{"clicksoundaudio", audio::Sound::click},
                      NameCase{"level_complete", audio::Sound::jingle},
                      NameCase{"LevelCompleteSound", audio::Sound::jingle}, NameCase{"nitro", audio::Sound::nitro},
                      NameCase{"NOS whoosh", audio::Sound::nitro}, NameCase{"engine", audio::Sound::engine},
                      NameCase{"Bus-Engine", audio::Sound::engine}, NameCase{"horn", audio::Sound::horn},
                      NameCase{"reverse_beep", audio::Sound::reverse_beep},
                      NameCase{"indicator_tick", audio::Sound::indicator_tick},
                      NameCase{"refuel", audio::Sound::refuel}, NameCase{"coin", audio::Sound::coin},
                      NameCase{"door", audio::Sound::door}, NameCase{"brake_hiss", audio::Sound::brake_hiss},
                      NameCase{"boarding", audio::Sound::boarding}, NameCase{"city_ambience", audio::Sound::ambience},
                      NameCase{"whistle", audio::Sound::beep}, NameCase{"", audio::Sound::beep}));

class SoundTest : public ::testing::TestWithParam<audio::Sound> {};

TEST_P(SoundTest, IsAudibleInRangeAndLoopsInsideItself) {
    const audio::Clip c = audio::synthesize(GetParam());
    ASSERT_FALSE(c.samples.empty());
    EXPECT_GT(rms(c.samples), 0.02f);
    for (float v : c.samples) ASSERT_LE(std::abs(v), 1.0f);
    // The loop is the half-open range from loop_start up to but excluding loop_end. It must hold
    // at least one sample, and loop_end may equal the clip's size.
    EXPECT_LT(c.loop_start, c.loop_end);
    EXPECT_LE(c.loop_end, c.samples.size());
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundTest, ::testing::ValuesIn([] {
                             std::vector<audio::Sound> all;
                             // Casting each index relies on the enumerators running from 0 without
                             // gaps up to kSoundCount; a sound added that way is tested without a
                             // change here.
                             for (std::size_t i = 0; i < audio::kSoundCount; ++i)
                                 all.push_back(static_cast<audio::Sound>(i));
                             return all;
                         }()));

// The looping sounds join up: the jump from the loop's end back to its start is no larger than
// the steps inside the sound.
TEST(LoopSeam, LoopingSoundsHaveNoClick) {
    for (audio::Sound sound : {audio::Sound::engine, audio::Sound::menu_music, audio::Sound::background_music,
                               audio::Sound::refuel, audio::Sound::ambience}) {
        const audio::Clip c = audio::synthesize(sound);
        float largest_step = 0;
        // With a loop from 100 to 105, this takes the steps between samples 100 and 104; the seam
        // checked below is the jump from 104 back to 100.
        for (std::size_t i = c.loop_start + 1; i < c.loop_end; ++i)
            largest_step = std::max(largest_step, std::abs(c.samples[i] - c.samples[i - 1]));
        EXPECT_LE(std::abs(c.samples[c.loop_start] - c.samples[c.loop_end - 1]), largest_step)
            << static_cast<int>(sound);
    }
}

}  // namespace
}  // namespace cb::test
