// The game's uploader, the collector and PostgreSQL, each the real program: missions played with
// upload on land as rows; killing the collector or the game in the middle of batches loses and
// doubles nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "runtime/store/sqlite_analytics.h"
#include "support/postgres_server.h"
#include "support/temp_dir.h"
#include "support/test_log.h"

extern char** environ;

namespace {

using cb::test::PostgresServer;
using nlohmann::json;
using namespace std::chrono_literals;

// A program started with its standard output and error in files.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::filesystem::path& out) : out_(out) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string err = out.string() + ".err";
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> cargv;
        cargv.reserve(argv.size() + 1);
        for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, cargv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (pid_ > 0) kill_now();
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void kill_now() {
        ::kill(pid_, SIGKILL);
        wait();
    }
    // The exit status (128 + signal when killed).
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    [[nodiscard]] std::string output() const { return cb::test::read_file(out_); }
    [[nodiscard]] std::string errors() const { return cb::test::read_file(out_.string() + ".err"); }

private:
    std::filesystem::path out_;
    pid_t pid_ = -1;
};

// citybus-collect as its own process; `port` 0 for any.
class Collector {
public:
    Collector(const std::string& database, const std::filesystem::path& dir, int port = 0)
        : process_({COLLECT_EXE, "--listen", "127.0.0.1:" + std::to_string(port), "--database", database},
                   dir / ("collector-" + std::to_string(++starts_) + ".out")) {
        for (int i = 0; i < 2000 && port_ == 0; ++i) {
            const std::string said = process_.output();
            if (const auto at = said.find("127.0.0.1:");
                at != std::string::npos && said.find('\n', at) != std::string::npos)
                port_ = std::stoi(said.substr(at + 10));
            else
                std::this_thread::sleep_for(5ms);
        }
    }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    Process& process() { return process_; }

private:
    static inline int starts_ = 0;
    Process process_;
    int port_ = 0;
};

// The log lines of a run that speak of the upload, for failure messages.
std::string upload_lines(const std::string& output) {
    std::string out;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);)
        if (l.find("upload") != std::string::npos) out += l + "\n";
    return out;
}

// Queues `count` events in the data directory's analytics.db, as a run of the game would have.
void queue_events(const std::filesystem::path& data_dir, int count) {
    cb::test::TestLog log;
    auto queue = cb::runtime::SqliteAnalytics::open(
        data_dir, [] { return 2.5; }, log);
    for (int i = 0; i < count; ++i)
        queue->custom_event("LevelStart", {{"level", std::int64_t{i % 30 + 1}}, {"series", std::int64_t{1}}});
}

std::size_t queued(const std::filesystem::path& data_dir) {
    cb::test::TestLog log;
    return cb::runtime::SqliteAnalytics::open(data_dir, nullptr, log)->events().size();
}

std::string install_of(const std::filesystem::path& data_dir) {
    cb::test::TestLog log;
    return cb::runtime::SqliteAnalytics::open(data_dir, nullptr, log)->install_id();
}

std::vector<std::string> sim_args(const cb::test::TempDir& dir, const std::string& script, const std::string& url) {
    const auto path = dir / "run.script";
    cb::test::write_file(path, script);
    return {CITYBUS_EXE, "sim",         "--data-dir",      (dir / "data").string(),
            "--script",  path.string(), "--analytics-url", url};
}

TEST(Upload, AMissionPlayedWithUploadOnLandsAsRows) {
    PostgresServer* pg = cb::test::require_postgres();
    if (pg == nullptr) return;
    const std::string db = pg->new_database();
    cb::test::TempDir dir;
    Collector collector(db, dir.path());
    ASSERT_NE(collector.port(), 0) << collector.process().errors();

    const std::string script = cb::test::read_file(std::string(CITYBUS_SOURCE_DIR) + "/bench/sim/mission.script");
    auto args = sim_args(dir, script, collector.url());
    args.insert(args.end(), {"--scene", "Scene_01"});
    Process sim(args, dir / "sim.out");
    ASSERT_EQ(sim.wait(), 0) << sim.errors();

    // Every event the run printed is a row, in order, with its parameters.
    std::vector<json> printed;
    std::istringstream out(sim.output());
    for (std::string l; std::getline(out, l);)
        if (auto j = json::parse(l); j["type"] == "analytics") printed.push_back(j);
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(std::find_if(printed.begin(), printed.end(), [](const json& e) { return e["name"] == "MissionClear"; }),
              printed.end());
    const auto rows = PostgresServer::run(db, "SELECT seq, name, params::text, install_id FROM events ORDER BY seq");
    ASSERT_EQ(rows.size(), printed.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], std::to_string(i + 1));
        EXPECT_EQ(rows[i][1], printed[i]["name"]);
        EXPECT_EQ(json::parse(rows[i][2]), printed[i].value("params", json::object())) << rows[i][1];
        EXPECT_EQ(rows[i][3], install_of(dir / "data"));
    }
    EXPECT_EQ(queued(dir / "data"), 0u);  // sent and acknowledged before the run ended
}

// Near the queue's cap (10,000, with room for the events the runs queue themselves, which would
// otherwise push the oldest out): the uploader takes some twenty batches, so kills fall among them.
constexpr int kEvents = 9'000;

// Runs the game on the data directory until its queue is empty (each run sends what it can
// before it ends); how many runs that took, at most `runs`.
int run_until_sent(const cb::test::TempDir& dir, const std::string& url, int runs) {
    for (int i = 1; i <= runs; ++i) {
        Process sim(sim_args(dir, "wait 1\n", url), dir / "sim.out");
        EXPECT_EQ(sim.wait(), 0) << sim.errors();
        if (queued(dir / "data") == 0) return i;
    }
    ADD_FAILURE() << "the queue is not empty after " << runs << " runs; the last said:\n"
                  << upload_lines(cb::test::read_file(dir / "sim.out"));
    return runs + 1;
}

TEST(Upload, KillingTheCollectorMidBatchLosesAndDoublesNothing) {
    PostgresServer* pg = cb::test::require_postgres();
    if (pg == nullptr) return;
    const std::string db = pg->new_database();
    cb::test::TempDir dir;
    queue_events(dir / "data", kEvents);

    auto collector = std::make_unique<Collector>(db, dir.path());
    const int port = collector->port();
    ASSERT_NE(port, 0) << collector->process().errors();
    // The collector is killed while the game sends, at a different moment each time, and started
    // again on the same port; the game keeps what was not acknowledged for its next run.
    for (const auto pause : {150ms, 250ms, 350ms}) {
        Process sim(sim_args(dir, "wait 1\n", collector->url()), dir / "sim.out");
        std::this_thread::sleep_for(pause);
        collector->process().kill_now();
        EXPECT_EQ(sim.wait(), 0) << sim.errors();
        collector = std::make_unique<Collector>(db, dir.path(), port);
        ASSERT_EQ(collector->port(), port) << collector->process().errors();
    }
    EXPECT_LE(run_until_sent(dir, collector->url(), 10), 10);
    EXPECT_EQ(PostgresServer::value(db, "SELECT count(*) FROM events WHERE name = 'LevelStart'"),
              std::to_string(kEvents));
    // Every sequence number once: nothing lost in between, nothing twice.
    EXPECT_EQ(PostgresServer::value(db, "SELECT (count(*) = max(seq) AND min(seq) = 1)::text FROM events"), "true");
}

TEST(Upload, KillingTheGameMidBatchLosesAndDoublesNothing) {
    PostgresServer* pg = cb::test::require_postgres();
    if (pg == nullptr) return;
    const std::string db = pg->new_database();
    cb::test::TempDir dir;
    queue_events(dir / "data", kEvents);
    Collector collector(db, dir.path());
    ASSERT_NE(collector.port(), 0) << collector.process().errors();

    // Each run is killed a little later, so the kills fall at different points of a batch: before
    // it is sent, while the collector stores it, after it is stored but before it leaves the queue.
    for (int round = 0; round < 6; ++round) {
        Process sim(sim_args(dir, "wait 1\n", collector.url()), dir / "sim.out");
        std::this_thread::sleep_for(std::chrono::milliseconds(120 + 45 * round));
        sim.kill_now();
    }
    EXPECT_LE(run_until_sent(dir, collector.url(), 10), 10);
    EXPECT_EQ(PostgresServer::value(db, "SELECT count(*) FROM events WHERE name = 'LevelStart'"),
              std::to_string(kEvents));
    EXPECT_EQ(PostgresServer::value(db, "SELECT (count(*) = max(seq) AND min(seq) = 1)::text FROM events"), "true");
    EXPECT_EQ(PostgresServer::value(db, "SELECT count(*) FROM installs"), "1");
}

}  // namespace
