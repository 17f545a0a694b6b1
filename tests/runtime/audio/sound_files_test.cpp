// The sounds as files: the committed Ogg Vorbis files decode to their synthesis (lossily), keep
// their loops, and a missing or damaged file is one warning and the sound made in code.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/audio/clips.h"
#include "runtime/audio/sound_files.h"
#include "support/temp_dir.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

using audio::Sound;

const std::string kSounds = std::string(CITYBUS_SOURCE_DIR) + "/assets/sounds";

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The loudness of a sound, 10 ms at a time.
std::vector<double> envelope(const std::vector<float>& s) {
    constexpr std::size_t kWindow = audio::kSampleRate / 100;
    std::vector<double> out;
    for (std::size_t at = 0; at + kWindow <= s.size(); at += kWindow) {
        double sum = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) sum += static_cast<double>(s[i]) * s[i];
        out.push_back(std::sqrt(sum / kWindow));
    }
    return out;
}

// How far apart two sounds' loudness runs, relative to the reference's. Vorbis keeps what is
// heard, not the waveform of a noise, so the sounds are compared by how loud they are when.
double envelope_error(const std::vector<float>& a, const std::vector<float>& reference) {
    const std::vector<double> x = envelope(a), y = envelope(reference);
    double diff = 0, power = 0;
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        diff += (x[i] - y[i]) * (x[i] - y[i]);
        power += y[i] * y[i];
    }
    return std::sqrt(diff / std::max(power, 1e-12));
}

TEST(SoundFiles, EveryCommittedFileDecodesToItsSynthesisWithItsLoop) {
    TestLog log;
    audio::ClipLibrary library(kSounds, &log);
    for (std::size_t i = 0; i < audio::kSoundCount; ++i) {
        const auto sound = static_cast<Sound>(i);
        SCOPED_TRACE(std::string(audio::file_name(sound)));
        const auto clip = library.get(sound);
        const audio::Clip made = audio::synthesize(sound);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples.size(), made.samples.size());
        // Within a quarter: the encoder drops what lies above its top frequency (some of a hiss).
        EXPECT_LT(envelope_error(clip->samples, made.samples), 0.25);
        EXPECT_EQ(clip->loop_start, made.loop_start);
        EXPECT_EQ(clip->loop_end, made.loop_end);
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
}

TEST(SoundFiles, LibraryLoadsEachSoundOnce) {
    audio::ClipLibrary library(kSounds);
    EXPECT_EQ(library.get(Sound::horn), library.get(Sound::horn));
}

struct Damage {
    const char* what;
    std::string bytes;
};

class DamagedSound : public ::testing::TestWithParam<Damage> {};

// A file that is not a sound the decoder can play is one warning naming it, and the sound made in
// code plays instead.
TEST_P(DamagedSound, IsOneWarningAndTheSynthesis) {
    TempDir dir;
    if (std::string(GetParam().what) != "missing") write_file(dir / "horn.ogg", GetParam().bytes);
    TestLog log;
    audio::ClipLibrary library(dir.path().string(), &log);
    const auto clip = library.get(Sound::horn);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, audio::synthesize(Sound::horn).samples);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::warning);
    EXPECT_TRUE(log.contains("horn.ogg")) << log.lines[0].text;
    (void)library.get(Sound::horn);
    EXPECT_EQ(log.lines.size(), 1u) << "a second play warns again";
}

std::string garbled_header() {
    std::string bytes = read_bytes(kSounds + "/horn.ogg");
    // The identification and setup headers fill the first pages; break the setup's codebooks.
    for (std::size_t i = 200; i < std::min<std::size_t>(bytes.size(), 3000); i += 7)
        bytes[i] = static_cast<char>(~bytes[i]);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSound,
                         ::testing::Values(Damage{"missing", ""}, Damage{"empty", ""},
                                           Damage{"text", "this is not a sound file\n"},
                                           Damage{"cut in its header", read_bytes(kSounds + "/horn.ogg").substr(0, 90)},
                                           Damage{"garbled header", garbled_header()}),
                         [](const auto& test) {
                             std::string name;
                             for (const char* c = test.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(SoundFiles, NoFolderMeansTheSynthesisWithoutAWord) {
    TestLog log;
    audio::ClipLibrary library({}, &log);
    EXPECT_EQ(library.get(Sound::coin)->samples, audio::synthesize(Sound::coin).samples);
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace cb::test
