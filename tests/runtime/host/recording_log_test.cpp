/*
 * Drives a RecordingLog through its writing methods and reads the result back through lines, count
 * and contains. Each line takes up to three ways: into the stored list, to the listeners in the
 * order they were added, and to standard error if the constructor was told to echo. Clearing
 * touches only the stored list.
 */
#include "runtime/host/recording_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cb::runtime {
namespace {

TEST(RecordingLog, KeepsEveryLineInOrderWithItsLevel) {
    RecordingLog log;
    log.info("bus spawned");
    log.warning("fuel low");
    log.error("station missing");
    // Writing with an explicit level must land in the same list as the named methods. The text
    // repeats an earlier line, and since duplicates are not merged, the warning count below is 2.
    log.write(LogLevel::warning, "fuel low");

    const std::vector<LogLine> expected{
        {LogLevel::info, "bus spawned"},
        {LogLevel::warning, "fuel low"},
        {LogLevel::error, "station missing"},
        {LogLevel::warning, "fuel low"},
    };
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(log.count(LogLevel::info), 1u);
    EXPECT_EQ(log.count(LogLevel::warning), 2u);
    EXPECT_EQ(log.count(LogLevel::error), 1u);
}

TEST(RecordingLog, ContainsMatchesPartOfALineAndOptionallyItsLevel) {
    RecordingLog log;
    log.warning("remote settings: malformed answer");
    struct Case {
        std::string text;
        bool found;
    };
    // The match is a plain, case-sensitive search for a part of the line: "malformed" is found,
    // "Malformed" is not.
    for (const Case& c : {Case{"malformed", true}, Case{"remote settings: malformed answer", true},
                          Case{"Malformed", false}, Case{"answer!", false}}) {
        EXPECT_EQ(log.contains(c.text), c.found) << c.text;
    }
    EXPECT_TRUE(log.contains(LogLevel::warning, "malformed"));
    EXPECT_FALSE(log.contains(LogLevel::error, "malformed"));
}

TEST(RecordingLog, ListenersHearEachLineInRegistrationOrderAndSurviveClear) {
    RecordingLog log;
    std::vector<std::string> heard;
    log.add_listener([&](LogLevel level, std::string_view text) {
        heard.push_back("a:" + std::string(to_string(level)) + ":" + std::string(text));
    });
    log.add_listener([&](LogLevel, std::string_view text) { heard.push_back("b:" + std::string(text)); });

    log.error("one");
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    log.info("two");

    // Each line reaches a before b, and the line after clear still reaches both, so the listeners
    // are kept apart from the stored lines.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:error:one", "b:one", "a:info:two", "b:two"}));
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogLevel::info, "two"}}));
}

TEST(RecordingLog, ListenerAddedByAListenerHearsOnlyLaterLines) {
    RecordingLog log;
    std::vector<std::string> late;
    log.add_listener([&](LogLevel, std::string_view text) {
        // The list of listeners grows while the log is going through it for "first". The new
        // listener must not hear that line, and the growth must not upset the round in progress.
        if (text == "first") log.add_listener([&](LogLevel, std::string_view t) { late.emplace_back(t); });
    });
    log.info("first");
    log.info("second");
    EXPECT_EQ(late, std::vector<std::string>{"second"});
}

TEST(RecordingLog, EchoesToStandardErrorOnlyWhenAsked) {
    struct Case {
        bool echo;
        std::string expected;
    };
    for (const Case& c : {Case{false, ""}, Case{true, "[warning] tank empty\n[error] no route\n"}}) {
        RecordingLog log(c.echo);
        // Capture starts before the first write and ends in GetCapturedStderr, so each pass sees
        // only its own output.
        testing::internal::CaptureStderr();
        log.warning("tank empty");
        log.error("no route");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << "echo=" << c.echo;
        // Both lines are stored whether or not they are echoed.
        EXPECT_EQ(log.lines().size(), 2u);
    }
}

}  // namespace
}  // namespace cb::runtime
