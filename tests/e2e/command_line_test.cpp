// The program's own command line: its version, a word it does not know, and the log level.
#include <gtest/gtest.h>

#include "sim_run.h"

namespace e2e {
namespace {

TEST(CommandLine, VersionSaysTheProjectsVersion) {
    const Sim sim;
    const SimResult r = sim.run_program({"--version"});
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(r.text, std::string("citybus ") + CITYBUS_VERSION + "\n");
}

TEST(CommandLine, AWordThatIsNoCommandIsSaidBack) {
    const Sim sim;
    for (const std::string word : {"drive", "simulate", "Play"}) {
        const SimResult r = sim.run_program({word, "--seed", "3"});
        EXPECT_EQ(r.exit_code, 2) << word;
        EXPECT_NE(r.errors.find("\"" + word + "\""), std::string::npos) << r.errors;
        EXPECT_TRUE(r.text.empty()) << r.text;
    }
}

// The menu's first seconds log the ad networks' chatter (info); a call to nothing is an error.
TEST(CommandLine, TheLogLevelHidesOnlyTheLinesBelowIt) {
    const std::string script = "wait 3\ncall NoSuchTarget Nothing\n";
    struct Case {
        std::string level;
        bool info, error;
    };
    for (const Case& c : {Case{"info", true, true}, Case{"warning", false, true}, Case{"error", false, true}}) {
        const Sim sim;
        const SimResult r = sim.run(script, {"--scene", "MainMenu", "--log-level", c.level});
        int info = 0, error = 0;
        for (const json& l : r.of_type("log")) {
            info += l["level"] == "info";
            error += l["level"] == "error";
        }
        EXPECT_EQ(info > 0, c.info) << c.level << "\n" << r.dump();
        EXPECT_EQ(error > 0, c.error) << c.level << "\n" << r.dump();
        // What the game does is the same at every level.
        EXPECT_FALSE(r.of_type("ad").empty()) << c.level;
    }
}

}  // namespace
}  // namespace e2e
