// What the simulator does with input it cannot use: one clear error naming the cause, the exit
// status of its contract, and the preference store as it was.
#include <gtest/gtest.h>

#include "sim_run.h"

namespace e2e {
namespace {

// Searches the error output and the log records of level "error"; a mention in a record of another
// level does not count.
bool mentions(const SimResult& r, const std::string& what) {
    if (r.errors.find(what) != std::string::npos) return true;
    for (const json& l : r.of_type("log"))
        if (l["level"] == "error" && l["text"].get<std::string>().find(what) != std::string::npos) return true;
    return false;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own Sim and
// its own listing in before.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sim.run_tool("prefs", {"set", "TotalCoins", "1234"}).exit_code, 0);
        ASSERT_EQ(sim.run_tool("prefs", {"set", "WeaponNo", "2"}).exit_code, 0);
        before = sim.run_tool("prefs", {"list"}).text;
        // Guards the later comparison: if listing failed and gave empty text both times, the store
        // would wrongly seem unchanged. A fatal failure here also keeps the test body from
        // running.
        ASSERT_NE(before.find("TotalCoins"), std::string::npos);
    }
    // Compares the whole listing, so an added key fails as much as a changed value.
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
        // Status 2 means the input was refused before the run; a command that fails during the run
        // gives 1, as the later tests show.
        EXPECT_EQ(r.exit_code, 2) << c.script << r.dump();
        EXPECT_TRUE(mentions(r, c.named)) << c.script << r.dump();
        EXPECT_TRUE(r.of_type("scene").empty()) << "nothing runs before the whole script is read";
    }
    expect_store_unchanged();
}

TEST_F(BadInput, NumbersOutOfRangeOrNotFiniteAreScriptErrorsFoundBeforeAnythingRuns) {
    // This path is not created here, so if it exists after a run, that run made it.
    const std::filesystem::path fresh = sim.data_dir() / "fresh";
    // Covers values just outside 32-bit int (2147483648 and -2147483649), 4294967296, which would
    // become 0 if cut to 32 bits, and 1e400, which overflows a double. 1e7 is finite but still
    // refused as a hold time.
    const std::vector<std::string> scripts{
        "frames 99999999999999999999\n",
        "frames 2147483648\n",
        "wait 1\ncall Menu_Manager Level 4294967296\n",
        "call Menu_Manager Level -2147483649\n",
        "wait inf\n",
        "wait nan\n",
        "wait -inf\n",
        "wait 1e400\n",
        "hold up nan\n",
        "hold up 1e7\n",
        "set-fuel inf\n",
        "frames 1.5\n",
    };
    for (const std::string& script : scripts) {
        const SimResult r = sim.run(script, {"--data-dir", fresh.string()});
        EXPECT_EQ(r.exit_code, 2) << script << r.dump();
        // Scripts that open with a valid "wait 1" have their bad number on the second line.
        EXPECT_TRUE(mentions(r, script.starts_with("wait 1\n") ? "line 2" : "line 1")) << script << r.dump();
        EXPECT_TRUE(r.of_type("scene").empty()) << script << r.dump();
        EXPECT_FALSE(std::filesystem::exists(fresh)) << script << "the data directory is not touched";
    }
    // The largest numbers still accepted run as numbers.
    const SimResult edge = sim.run("frames 0\nwait 0\ncall Menu_Manager NoSuchOperation 2147483647\n");
    // Status 1 shows that 2147483647 passed the reading of the script; the run then failed on the
    // unknown operation.
    EXPECT_EQ(edge.exit_code, 1) << edge.dump();
    EXPECT_TRUE(mentions(edge, "NoSuchOperation")) << edge.dump();
}

TEST_F(BadInput, RefusedArgumentsLeaveTheDataDirectoryUntouched) {
    const Sim other;  // its data directory does not exist yet
    const std::filesystem::path folder = other.data_dir() / "a-folder";
    std::filesystem::create_directories(folder);
    // On POSIX a directory can often be opened for reading and fails only when it is read, so a
    // check of the open alone would not catch this.
    const SimResult as_script = other.run_tool("sim", {"--script", folder.string()});
    EXPECT_EQ(as_script.exit_code, 2) << as_script.dump();
    EXPECT_TRUE(mentions(as_script, "a-folder")) << as_script.dump();
    EXPECT_FALSE(std::filesystem::exists(other.data_dir() / "data"));

    const std::filesystem::path fresh = sim.data_dir() / "fresh";
    // The script is valid here, so the scene name is the only cause for refusal.
    const SimResult scene = sim.run("wait 1\n", {"--data-dir", fresh.string(), "--scene", "NoSuchScene"});
    EXPECT_EQ(scene.exit_code, 2) << scene.dump();
    EXPECT_TRUE(mentions(scene, "NoSuchScene")) << scene.dump();
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(BadInput, BytesThatAreNotUtf8AreShownReplacedAndNeverEndARun) {
    // 0xE9 starts a multi-byte sequence that the blank breaks off, and 0xFF and 0xFE never occur
    // in UTF-8. Each of the three bytes is shown as its own U+FFFD.
    const std::string bad = "caf\xe9 \xff\xfe end";
    ASSERT_EQ(sim.run_tool("prefs", {"set", "Nickname", bad, "--string"}).exit_code, 0);
    // The second run starts from the store the first one left, so a run that wrote back the
    // replaced text would be caught by the check at the end.
    for (int run = 0; run < 2; ++run) {
        const SimResult r = sim.run("wait 1\ndump\n");
        ASSERT_EQ(r.exit_code, 0) << r.dump();
        EXPECT_EQ(r.final_state()["prefs"]["Nickname"], "caf\uFFFD \uFFFD\uFFFD end") << r.dump();
    }
    // A button name from the script comes back in the error line, replaced the same way.
    const SimResult click = sim.run("wait 1\nclick Bus\xc3\n");
    EXPECT_EQ(click.exit_code, 1) << click.dump();
    EXPECT_TRUE(mentions(click, "Bus\uFFFD")) << click.dump();
    // The store still holds the bytes as written.
    EXPECT_EQ(sim.run_tool("prefs", {"get", "Nickname"}).text, bad + "\n");
}

TEST_F(BadInput, ACommandThatFailsEndsTheRunWithItsLine) {
    const SimResult r = sim.run("wait 1\nclick NoSuchButton\nwait 5\n");
    EXPECT_EQ(r.exit_code, 1) << r.dump();
    EXPECT_TRUE(mentions(r, "line 2")) << r.dump();
    EXPECT_TRUE(mentions(r, "NoSuchButton")) << r.dump();
    // The failure comes about one second in; had "wait 5" run too, the time would be near 6.
    EXPECT_LT(r.final_state()["t"].get<double>(), 2.0) << "the rest of the script does not run";

    const SimResult unknown = sim.run("call NoSuchThing Start\n");
    EXPECT_EQ(unknown.exit_code, 1) << unknown.dump();
    EXPECT_TRUE(mentions(unknown, "NoSuchThing")) << unknown.dump();
    // The game ran until the failure and may have written its own keys; what was stored stays.
    const json prefs = unknown.final_state()["prefs"];
    // The fallback of -1 turns a missing key into a failed comparison instead of an exception.
    EXPECT_EQ(prefs.value("TotalCoins", -1), 1234);
    EXPECT_EQ(prefs.value("WeaponNo", -1), 2);
}

TEST_F(BadInput, UnusableFilesAndDirectoriesAreBadArguments) {
    // Cut off in the middle of a literal, so the file opens but does not parse; the absent.json
    // cases cover a file that cannot be opened.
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
        // The message reads args[0] and args[1], so each case must give an option and its value.
        EXPECT_EQ(r.exit_code, 2) << c.args[0] << " " << c.args[1] << "\n" << r.dump();
        EXPECT_TRUE(mentions(r, c.named)) << c.args[0] << "\n" << r.dump();
    }
    expect_store_unchanged();

    // The parent of this path is a regular file, so the directory cannot be created.
    const SimResult blocked = sim.run("wait 1\n", {"--data-dir", (not_a_dir / "data").string()});
    EXPECT_EQ(blocked.exit_code, 2) << blocked.dump();
    EXPECT_TRUE(mentions(blocked, "plain-file")) << blocked.dump();
}

}  // namespace
}  // namespace e2e
