// The simulator's line for people after its JSON Lines (`--summary`, as play.sh's headless demo
// runs it): how each mission of the run ended, in words and with the figures of its panels.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sim_run.h"

namespace e2e {
namespace {

std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// 18644 as "18,644".
std::string grouped(const std::string& digits) {
    std::string s = digits;
    for (auto i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<std::size_t>(i), ",");
    return s;
}

TEST(Summary, ACompletedMissionEndsTheRunWithItsTimeAndPayInWords) {
    Sim sim;
    // The first mission of the four-mission script, up to its result panel.
    const std::string four = read_file(std::filesystem::path(CITYBUS_E2E_SCRIPTS) / "missions.script");
    const auto script = sim.file("one.script", four.substr(0, four.find("click Next")));
    const SimResult r = sim.run_tool("sim", {"--script", script.string(), "--summary"});
    ASSERT_EQ(r.exit_code, 0) << r.text;
    const auto lines = text_lines(r.text);
    ASSERT_GE(lines.size(), 2u);
    // Every line but the last is JSON; the last state shows the result panel the words come from.
    const json state = json::parse(lines[lines.size() - 2]);
    ASSERT_EQ(state["type"], "state");
    const std::string clock = state["texts"]["Timetxt_WinPanel"];  // "01:00"
    const std::string minutes = std::to_string(std::stoi(clock.substr(0, 2)));
    EXPECT_EQ(lines.back(), "Mission complete in " + minutes + clock.substr(2) + ", paid " +
                                grouped(state["texts"]["TotalCoins_winpanel"]) + " coins");
}

TEST(Summary, AFailedMissionSaysWhyAndARunWithoutOneSaysSo) {
    Sim sim;
    const auto dry =
        sim.file("dry.script", read_file(std::filesystem::path(CITYBUS_E2E_SCRIPTS) / "empty_tank.script"));
    const SimResult failed = sim.run_tool("sim", {"--script", dry.string(), "--summary"});
    ASSERT_EQ(failed.exit_code, 0) << failed.text;
    EXPECT_EQ(text_lines(failed.text).back(), "Mission failed: The tank ran dry.");

    const auto idle = sim.file("idle.script", "wait 3\n");
    const SimResult none = sim.run_tool("sim", {"--script", idle.string(), "--summary"});
    ASSERT_EQ(none.exit_code, 0) << none.text;
    EXPECT_EQ(text_lines(none.text).back(), "No mission ended; the run stopped in \"MainMenu\"");
    // Without the flag, every line is JSON.
    const SimResult plain = sim.run_tool("sim", {"--script", idle.string()});
    for (const std::string& l : text_lines(plain.text)) EXPECT_TRUE(json::accept(l)) << l;
}

}  // namespace
}  // namespace e2e
