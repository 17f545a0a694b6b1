// The sound device: plays when there is one, runs silent with one info line when there is none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "runtime/audio/audio_output.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

TEST(AudioOutput, OpensTheDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TestLog log;
    audio::Mixer mixer;
    const auto out = audio::AudioOutput::open(mixer, log);
    ASSERT_NE(out, nullptr) << (log.lines.empty() ? "" : log.lines.back().text);
    EXPECT_EQ(out->driver(), "dummy");
    EXPECT_TRUE(log.lines.empty());
}

TEST(AudioOutput, WithoutADeviceRunsSilentWithOneLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TestLog log;
    audio::Mixer mixer;
    EXPECT_EQ(audio::AudioOutput::open(mixer, log), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::info);
    EXPECT_NE(log.lines[0].text.find("the game runs silent"), std::string::npos) << log.lines[0].text;
}

}  // namespace
}  // namespace cb::test
