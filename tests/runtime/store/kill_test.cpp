// Crash safety: a stream of store writes is killed (SIGKILL) at random points, again and again
// on the same store, and every write that was acknowledged before the kill is there afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "runtime/host/recording_log.h"
#include "runtime/store/sqlite_prefs.h"
#include "support/temp_dir.h"

extern char** environ;

namespace cb::runtime {
namespace {

// Starts the writer at `first`, reads acknowledgements until `kill_after` have come, kills it,
// and returns every number it acknowledged (those still in the pipe included).
std::vector<long> write_until_killed(const std::filesystem::path& dir, long first, long kill_after) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    const std::string first_text = std::to_string(first);
    std::vector<std::string> args{STORE_WRITER_EXE, dir.string(), first_text};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (rc != 0) throw std::runtime_error("cannot start the writer");

    std::vector<long> acked;
    std::string pending;
    bool killed = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the writer is gone and the pipe drained
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            acked.push_back(std::stol(pending.substr(0, end)));
        if (!killed && static_cast<long>(acked.size()) >= kill_after) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;
    return acked;
}

TEST(StoreKill, EveryAcknowledgedWriteSurvivesSigkillAtRandomPoints) {
    test::TempDir dir;
    std::mt19937 random(20261225);
    std::uniform_int_distribution<long> kill_after(1, 200);
    constexpr int kKills = 40;
    long next = 0;
    long acknowledged = 0;
    long lost = 0;
    for (int round = 0; round < kKills; ++round) {
        const std::vector<long> acked = write_until_killed(dir.path(), next, kill_after(random));
        ASSERT_FALSE(acked.empty());
        acknowledged += static_cast<long>(acked.size());
        next = acked.back() + 2;  // past a write that may have been under way at the kill

        RecordingLog log;
        auto prefs = SqlitePrefs::open(dir.path(), log);
        ASSERT_NE(prefs, nullptr);
        EXPECT_TRUE(log.lines().empty()) << "round " << round << ": " << log.lines().front().text;
        for (long i : acked)
            if (prefs->get_int("k" + std::to_string(i), -1) != i) ++lost;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db.corrupt-1"));
    EXPECT_EQ(lost, 0);
    std::cout << "store kill test: " << acknowledged << " writes acknowledged, " << kKills << " kills, " << lost
              << " lost\n";
}

}  // namespace
}  // namespace cb::runtime
