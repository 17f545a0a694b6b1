// One copy of the game owns a data directory at a time: a second `sim`, or a `prefs` write,
// is refused while it runs, reads stay allowed, and a copy that was killed leaves nothing that
// blocks the next start.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "sim_run.h"

namespace e2e {
namespace {

// `citybus sim` left running in the background on a long script, until killed.
class RunningSim {
public:
    RunningSim(const Sim& sim, const std::filesystem::path& data_dir)
        : out_(sim.file("background.jsonl", "")), script_(sim.file("background.script", "wait 1000000\n")) {
        const std::vector<std::string> argv{CITYBUS_EXE,       "sim",      "--data-dir",
                                            data_dir.string(), "--script", script_.string()};
        std::vector<char*> cargv;
        cargv.reserve(argv.size() + 1);
        for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start the background sim");
    }
    ~RunningSim() { kill(); }
    RunningSim(const RunningSim&) = delete;
    RunningSim& operator=(const RunningSim&) = delete;

    // Whether it printed its first line (it holds the directory by then) within 30 s.
    bool wait_until_running() const {
        for (int i = 0; i < 3000; ++i) {
            if (read_file(out_).find("\"type\":\"scene\"") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // SIGKILL: no destructor, no clean-up runs.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    std::filesystem::path out_;
    std::filesystem::path script_;
    pid_t pid_ = -1;
};

TEST(OneCopy, ASecondCopyAndStoreWritesAreRefusedWhileTheGameRunsAndAKilledCopyBlocksNothing) {
    const Sim sim;
    const std::filesystem::path data = sim.data_dir() / "data";
    ASSERT_EQ(sim.run_tool("prefs", {"set", "TotalCoins", "500"}).exit_code, 0);
    {
        RunningSim game(sim, data);
        ASSERT_TRUE(game.wait_until_running());

        const SimResult second = sim.run("wait 1\n");
        EXPECT_EQ(second.exit_code, 1) << second.dump();
        EXPECT_NE(second.errors.find(data.string() + " is in use by another copy of citybus"), std::string::npos)
            << second.dump();
        EXPECT_TRUE(second.lines.empty()) << "nothing of the game ran";
        for (const std::vector<std::string>& write :
             {std::vector<std::string>{"set", "TotalCoins", "99999"}, std::vector<std::string>{"reset"}}) {
            const SimResult refused = sim.run_tool("prefs", write);
            EXPECT_EQ(refused.exit_code, 1) << write[0] << refused.dump();
            EXPECT_NE(refused.errors.find(data.string() + " is in use"), std::string::npos) << refused.dump();
        }
        // Reads are served while the game runs.
        const SimResult read = sim.run_tool("prefs", {"get", "TotalCoins"});
        EXPECT_EQ(read.exit_code, 0) << read.dump();
        EXPECT_EQ(read.text, "500\n");
        EXPECT_EQ(sim.run_tool("prefs", {"list"}).exit_code, 0);

        game.kill();
        // Killed, it holds nothing: the next copy starts, and writes go through.
        const SimResult next = sim.run("wait 1\n");
        EXPECT_EQ(next.exit_code, 0) << next.dump();
        EXPECT_EQ(next.final_state()["prefs"].value("TotalCoins", -1), 500);
    }
    EXPECT_EQ(sim.run_tool("prefs", {"set", "TotalCoins", "700"}).exit_code, 0);
    EXPECT_EQ(sim.run_tool("prefs", {"get", "TotalCoins"}).text, "700\n");
}

}  // namespace
}  // namespace e2e
