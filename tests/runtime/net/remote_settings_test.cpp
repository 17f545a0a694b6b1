/*
 * Checks the service that answers reads of named remote settings from several sources: values set
 * by hand, a fetched answer or its cached copy, and a local file. In the order the tests
 * establish, a set value beats a file loaded later, and a fetched answer beats the local file.
 * Fetches run on a background thread against a loopback server; their values are readable as soon
 * as the fetch ends, but a failure reaches the log only when poll() is called. Bad input from any
 * source must leave earlier values as they were and produce exactly one warning, which
 * RecordingLog captures.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/host/recording_log.h"
#include "runtime/net/remote_settings_service.h"
#include "support/loopback_server.h"
#include "support/poll_until.h"
#include "support/temp_dir.h"

namespace cb::runtime {
namespace {
using namespace std::string_literals;
using test::LoopbackServer;
using test::TempDir;

// The numbers sit at the edges of the integer types: `big` is 2^32, one past what 32 unsigned bits
// hold, `huge` is 2^64 - 1, beyond a signed 64-bit integer, and `lowest` is the smallest 32-bit
// int, which must still read exactly.
constexpr const char* kSettings = R"({
    "Android_Ads": true,
    "Android_Priority": 3,
    "Android_RewardedPriority": "admob,applovin",
    "off": false,
    "big": 4294967296,
    "huge": 18446744073709551615,
    "lowest": -2147483648
})";

// Waits for the fetch thread without calling poll(): values must not depend on it.
bool wait_for_fetch(const RemoteSettingsService& remote) {
    return test::poll_until([] {}, [&] { return !remote.fetch_in_progress(); });
}

TEST(RemoteSettingsService, ReadsEachTypeAndDefaultsForAbsentOrOtherTypes) {
    TempDir dir;
    test::write_file(dir / "remote.json", kSettings);
    RecordingLog log;
    RemoteSettingsService remote(log);
    ASSERT_TRUE(remote.load_file(dir / "remote.json"));

    struct Case {
        std::string name;
        bool as_bool;
        int as_int;
        std::string as_string;
    };
    // Each name is read through all three getters, and a value of another type gives the same
    // false, 0 or empty string as a missing name. So get_bool cannot tell `off` from `missing`.
    for (const Case& c : {
             Case{"Android_Ads", true, 0, ""},
             Case{"Android_Priority", false, 3, ""},
             Case{"Android_RewardedPriority", false, 0, "admob,applovin"},
             Case{"off", false, 0, ""},
             Case{"big", false, 0, ""},  // beyond 32 bits: reads as 0
             Case{"huge", false, 0, ""},
             Case{"lowest", false, INT_MIN, ""},
             Case{"android_ads", false, 0, ""},  // names are case-sensitive
             Case{"missing", false, 0, ""},
         }) {
        EXPECT_EQ(remote.get_bool(c.name), c.as_bool) << c.name;
        EXPECT_EQ(remote.get_int(c.name), c.as_int) << c.name;
        EXPECT_EQ(remote.get_string(c.name), c.as_string) << c.name;
    }
    // The low 32 bits of 2^32 are zero too, so get_int alone could not show that the full number
    // was kept; find returns it without narrowing.
    EXPECT_EQ(remote.find("big"), RemoteValue{std::int64_t{4294967296}});
    // Reading an absent name or the wrong type is normal use and logs nothing.
    EXPECT_TRUE(log.lines().empty());
}

TEST(RemoteSettingsService, MalformedOrUnreadableFileKeepsTheValuesWithOneWarning) {
    TempDir dir;
    test::write_file(dir / "good.json", kSettings);
    RecordingLog log;
    RemoteSettingsService remote(log);
    ASSERT_TRUE(remote.load_file(dir / "good.json"));
    const RemoteTable before = remote.values();

    struct Case {
        std::string name;
        std::optional<std::string> content;  // nullopt: the file does not exist
        std::string reason;
    };
    // In several cases a valid `Android_Ads` of false or another shape of it stands in the
    // rejected file, while the loaded value is true. A loader that applied entries before checking
    // the whole file would be caught by the comparisons at the end of the loop.
    for (const Case& c : {
             Case{"truncated", R"({"Android_Ads": fal)", "not JSON"},
             Case{"empty", "", "not JSON"},
             Case{"array", "[1, 2]", "not a JSON object"},
             Case{"fraction", R"({"Android_Ads": false, "rate": 1.5})", "\"rate\""},
             Case{"null", R"({"Android_Ads": null})", "null"},
             Case{"nested", R"({"Android_Ads": {"on": true}})", "object"},
             Case{"missing", std::nullopt, "cannot be read"},
         }) {
        SCOPED_TRACE(c.name);
        const auto path = dir / (c.name + ".json");
        if (c.content) test::write_file(path, *c.content);
        // Clearing here lets the count below cover this case alone.
        log.clear();
        EXPECT_FALSE(remote.load_file(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
        EXPECT_TRUE(log.contains(path.string()));
        EXPECT_TRUE(log.contains(c.reason)) << log.lines()[0].text;
        EXPECT_EQ(remote.values(), before);
        EXPECT_TRUE(remote.get_bool("Android_Ads"));
    }
}

TEST(RemoteSettingsService, SetReadsTheValueWordAndOverridesEveryOtherSource) {
    struct Case {
        std::string text;
        RemoteValue expected;
    };
    // Only the exact words true and false and plain decimal integers get a type of their own; the
    // rest stays text. That includes a leading plus, trailing letters, and a number too large for
    // 64 bits, which is neither clamped nor refused.
    for (const Case& c : {
             Case{"true", true},
             Case{"false", false},
             Case{"12", std::int64_t{12}},
             Case{"-7", std::int64_t{-7}},
             Case{"0", std::int64_t{0}},
             Case{"+5", "+5"s},
             Case{"1.5", "1.5"s},
             Case{"TRUE", "TRUE"s},
             Case{"12abc", "12abc"s},
             Case{"99999999999999999999", "99999999999999999999"s},
             Case{"", ""s},
             Case{"admob,engine", "admob,engine"s},
         }) {
        EXPECT_EQ(parse_remote_value(c.text), c.expected) << '"' << c.text << '"';
    }

    TempDir dir;
    test::write_file(dir / "remote.json", kSettings);
    RecordingLog log;
    RemoteSettingsService remote(log);
    ASSERT_TRUE(remote.load_file(dir / "remote.json"));
    remote.set("Android_Priority", "7");
    remote.set("Android_Ads", "false");
    // No file holds this name, so set must be able to add a setting as well as replace one.
    remote.set("new_name", "hello");
    EXPECT_EQ(remote.get_int("Android_Priority"), 7);
    EXPECT_FALSE(remote.get_bool("Android_Ads"));
    EXPECT_EQ(remote.get_string("new_name"), "hello");
    // A later file does not undo what was set.
    ASSERT_TRUE(remote.load_file(dir / "remote.json"));
    EXPECT_EQ(remote.get_int("Android_Priority"), 7);
}

// A settings server whose answer the test changes between fetches.
struct SettingsServer {
    std::mutex mutex;
    int status = 200;
    std::string body;
    // Declared last on purpose of order: the server is built after the mutex, status and body that
    // its handler reads, and destroyed before them.
    LoopbackServer server{[this](httplib::Server& s) {
        s.Get("/settings.json", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.status = status;
            res.set_content(body, "application/json");
        });
    }};
    void answer(int new_status, std::string new_body) {
        // The handler runs on a server thread and takes the same lock, so a request cannot see the
        // new status with the old body.
        std::lock_guard lock(mutex);
        status = new_status;
        body = std::move(new_body);
    }
};

TEST(RemoteSettingsService, FetchedAnswerTakesEffectOnTheNextReadAndIsCachedForTheNextRun) {
    TempDir dir;
    test::write_file(dir / "local.json", R"({"Android_Priority": 1, "local_only": "yes"})");
    SettingsServer server;
    const std::string first = R"({"Android_Ads": true, "Android_Priority": 2, "dropped_later": 5})";
    server.answer(200, first);

    RecordingLog log;
    {
        // No cached copy exists yet, and the empty log checked after this block shows that a first
        // run without one is not worth a warning.
        RemoteSettingsService remote(log, dir / "data");
        ASSERT_TRUE(remote.load_file(dir / "local.json"));
        EXPECT_EQ(remote.get_int("Android_Priority"), 1);

        remote.start_fetch(server.server.url("/settings.json"), dir / "data");
        ASSERT_TRUE(wait_for_fetch(remote));
        // The remote answer wins over the local file; names it lacks fall through to the file.
        EXPECT_EQ(remote.get_int("Android_Priority"), 2);
        EXPECT_TRUE(remote.get_bool("Android_Ads"));
        EXPECT_EQ(remote.get_string("local_only"), "yes");
        // The cache holds the answer's own text, byte for byte, in a directory that the test never
        // creates itself.
        EXPECT_EQ(test::read_file(dir / "data" / RemoteSettingsService::kCacheFile), first);

        // A later answer replaces the earlier one as a whole.
        server.answer(200, R"({"Android_Priority": 4})");
        remote.start_fetch(server.server.url("/settings.json"), dir / "data");
        ASSERT_TRUE(wait_for_fetch(remote));
        EXPECT_EQ(remote.get_int("Android_Priority"), 4);
        // `Android_Ads` and `dropped_later` came only from the first answer, so once it is
        // replaced they fall back to the defaults instead of lingering.
        EXPECT_FALSE(remote.get_bool("Android_Ads"));
        EXPECT_EQ(remote.get_int("dropped_later"), 0);
        // After successful fetches poll has nothing to report, which the log check below confirms.
        remote.poll();
    }
    EXPECT_TRUE(log.lines().empty());

    // The next run starts from the cached answer, before (or without) any fetch.
    RemoteSettingsService next_run(log, dir / "data");
    // Reading 4 and not 2 shows that the second answer also replaced the cached copy.
    EXPECT_EQ(next_run.get_int("Android_Priority"), 4);
    RemoteSettingsService without_cache(log);
    EXPECT_EQ(without_cache.get_int("Android_Priority"), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST(RemoteSettingsService, FailedFetchKeepsTheValuesWithOneWarningWrittenByPoll) {
    test::RefusedPort refused;
    SettingsServer server;
    struct Case {
        std::string name;
        int status;
        std::string body;
        bool unreachable;
        std::string reason;
    };
    // The server error carries a well-formed body with 9, so the status alone must be enough to
    // reject it. The last three have status 200 and fail on the body: a missing brace, a fraction,
    // and a bare number. The status and body of the unreachable case are never served, since its
    // address points to the refused port.
    for (const Case& c : {
             Case{"unreachable", 200, "", true, "could not be fetched"},
             Case{"server error", 500, R"({"Android_Priority": 9})", false, "HTTP 500"},
             Case{"not found", 404, "", false, "HTTP 404"},
             Case{"malformed", 200, R"({"Android_Priority": 9)", false, "malformed"},
             Case{"wrong type", 200, R"({"Android_Priority": 9.5})", false, "malformed"},
             Case{"not an object", 200, "9", false, "malformed"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string cached = R"({"Android_Priority": 3})";
        test::write_file(dir / RemoteSettingsService::kCacheFile, cached);
        server.answer(c.status, c.body);
        const std::string url = c.unreachable ? refused.url("/settings.json") : server.server.url("/settings.json");

        RecordingLog log;
        // The constructor loads the cached 3, the value that has to survive the failed fetch.
        RemoteSettingsService remote(log, dir.path());
        remote.start_fetch(url, dir.path());
        ASSERT_TRUE(wait_for_fetch(remote));
        // The background thread never writes the log itself.
        EXPECT_TRUE(log.lines().empty());
        remote.poll();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
        EXPECT_TRUE(log.contains(url));
        EXPECT_TRUE(log.contains(c.reason)) << log.lines()[0].text;
        EXPECT_EQ(remote.get_int("Android_Priority"), 3);
        // A rejected answer must not reach the cache either, or the next run would start from it.
        EXPECT_EQ(test::read_file(dir / RemoteSettingsService::kCacheFile), cached);
        // The first poll used up the failure, so a second one must not repeat the warning.
        remote.poll();
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(RemoteSettingsService, RefusedAddressIsOneWarningAndNoFetch) {
    TempDir dir;
    RecordingLog log;
    RemoteSettingsService remote(log, dir.path());
    // The address is turned down inside start_fetch on the caller's thread, so the warning is
    // there without a poll and no fetch is left in progress.
    remote.start_fetch("file:///etc/passwd", dir.path());
    EXPECT_FALSE(remote.fetch_in_progress());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
    EXPECT_TRUE(log.contains("file:///etc/passwd"));
}

TEST(RemoteSettingsService, MalformedCachedCopyIsOneWarningAndNotUsed) {
    TempDir dir;
    // The text stops after the colon, as a copy that was only partly written would. The
    // constructor reads it, so the warning is logged before any fetch.
    test::write_file(dir / RemoteSettingsService::kCacheFile, "{\"Android_Priority\": ");
    RecordingLog log;
    RemoteSettingsService remote(log, dir.path());
    EXPECT_EQ(remote.get_int("Android_Priority"), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
    EXPECT_TRUE(log.contains((dir / RemoteSettingsService::kCacheFile).string()));
}

TEST(RemoteSettingsService, DestructionStopsAFetchInFlight) {
    // Declared before the server so that it outlives it: the handler refers to this object.
    test::HeldAnswer held;
    LoopbackServer server([&](httplib::Server& s) { s.Get("/slow", held.handler("{}", "application/json")); });
    TempDir dir;
    RecordingLog log;
    {
        RemoteSettingsOptions options;
        // With an hour's timeout, the fetch cannot end by itself during the test; only the
        // destructor can cut it short.
        options.timeout = std::chrono::seconds(3600);
        RemoteSettingsService remote(log, dir.path(), options);
        remote.start_fetch(server.url("/slow"), dir.path());
        // Without this wait the service might be destroyed before the request reached the server,
        // and the test would not cover a fetch in flight.
        ASSERT_TRUE(held.wait_until_entered());
    }
    // Had the destructor waited for the answer, the handler would have finished first.
    EXPECT_FALSE(held.finished());
    // Has to come after the check above, because it lets the handler finish.
    held.release();
    // An abandoned fetch leaves no cached copy, and the next line shows that it is not reported as
    // a failure.
    EXPECT_FALSE(std::filesystem::exists(dir / RemoteSettingsService::kCacheFile));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace cb::runtime
