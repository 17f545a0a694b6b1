// What the simulator does with input it cannot use: one clear error naming the cause, the exit
// status of its contract, and the preference store as it was.
#include <gtest/gtest.h>

#include "sim_run.h"

namespace e2e {
namespace {

bool mentions(const SimResult& r, const std::string& what) {
    if (r.errors.find(what) != std::string::npos) return true;
    for (const json& l : r.of_type("log"))
        if (l["level"] == "error" && l["text"].get<std::string>().find(what) != std::string::npos) return true;
    return false;
}

class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sim.run_tool("prefs", {"set", "TotalCoins", "1234"}).exit_code, 0);
        ASSERT_EQ(sim.run_tool("prefs", {"set", "WeaponNo", "2"}).exit_code, 0);
        before = sim.run_tool("prefs", {"list"}).text;
        ASSERT_NE(before.find("TotalCoins"), std::string::npos);
    }
    void expect_store_unchanged() { EXPECT_EQ(sim.run_tool("prefs", {"list"}).text, before); }

    Sim sim;
    std::string before;
};

TEST_F(BadInput, AScriptLineItCannotReadEndsBeforeTheGameStarts) {
    struct Case {
        std::string script;
        std::string named;
    };
    const std::vector<Case> cases{
        {"wait 1\nfly away\n", "line 2"},
        {"wait soon\n", "line 1"},
        {"# fine\nclick\n", "line 2"},
        {"frames -3\n", "line 1"},
    };
    for (const Case& c : cases) {
        const SimResult r = sim.run(c.script);
        EXPECT_EQ(r.exit_code, 2) << c.script << r.dump();
        EXPECT_TRUE(mentions(r, c.named)) << c.script << r.dump();
        EXPECT_TRUE(r.of_type("scene").empty()) << "nothing runs before the whole script is read";
    }
    expect_store_unchanged();
}

TEST_F(BadInput, ACommandThatFailsEndsTheRunWithItsLine) {
    const SimResult r = sim.run("wait 1\nclick NoSuchButton\nwait 5\n");
    EXPECT_EQ(r.exit_code, 1) << r.dump();
    EXPECT_TRUE(mentions(r, "line 2")) << r.dump();
    EXPECT_TRUE(mentions(r, "NoSuchButton")) << r.dump();
    EXPECT_LT(r.final_state()["t"].get<double>(), 2.0) << "the rest of the script does not run";

    const SimResult unknown = sim.run("call NoSuchThing Start\n");
    EXPECT_EQ(unknown.exit_code, 1) << unknown.dump();
    EXPECT_TRUE(mentions(unknown, "NoSuchThing")) << unknown.dump();
    // The game ran until the failure and may have written its own keys; what was stored stays.
    const json prefs = unknown.final_state()["prefs"];
    EXPECT_EQ(prefs.value("TotalCoins", -1), 1234);
    EXPECT_EQ(prefs.value("WeaponNo", -1), 2);
}

TEST_F(BadInput, UnusableFilesAndDirectoriesAreBadArguments) {
    const auto malformed = sim.file("malformed.json", "{\"Android_Ads\": tru");
    const auto not_a_dir = sim.file("plain-file", "not a directory");
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const std::vector<Case> cases{
        {{"--remote-settings", malformed.string()}, "malformed.json"},
        {{"--remote-settings", (sim.data_dir() / "absent.json").string()}, "absent.json"},
        {{"--ad-inventory", malformed.string()}, "malformed.json"},
        {{"--ad-inventory", (sim.data_dir() / "absent.json").string()}, "absent.json"},
        {{"--scene", "NoSuchScene"}, "NoSuchScene"},
        {{"--device", "toaster"}, "toaster"},
    };
    for (const Case& c : cases) {
        const SimResult r = sim.run("wait 1\n", c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args[0] << " " << c.args[1] << "\n" << r.dump();
        EXPECT_TRUE(mentions(r, c.named)) << c.args[0] << "\n" << r.dump();
    }
    expect_store_unchanged();

    const SimResult blocked = sim.run("wait 1\n", {"--data-dir", (not_a_dir / "data").string()});
    EXPECT_EQ(blocked.exit_code, 2) << blocked.dump();
    EXPECT_TRUE(mentions(blocked, "plain-file")) << blocked.dump();
}

}  // namespace
}  // namespace e2e
