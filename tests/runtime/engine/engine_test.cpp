/*
 * Starts whole engines and checks what they take in at the start and what outlives them: stored
 * values, remote settings from JSON, a file or a cache, the opener for web addresses, and the
 * frame length. Some tests go through Harness; the others fill in EngineOptions and build the
 * Engine themselves, which lets them watch a start that fails or prepare files that an earlier run
 * would have left.
 */
#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/remote_settings.h"
#include "runtime/net/web_service.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace cb::test {
namespace {

class Counter : public Component {
    CB_COMPONENT(Counter)
protected:
    // Reads the stored count and writes it back one higher, with a missing key read as 0. The
    // value is thus the number of starts over all scenes that share the store: 0, then 1 in A,
    // then 2 in B.
    void on_start() override { world().prefs().set_int("Starts", world().prefs().get_int("Starts") + 1); }
};

TEST(Engine, StoreWritesAreSeenByTheNextSceneAndAfterARestart) {
    Harness first;
    for (const char* name : {"A", "B"})
        first.world().register_scene(name, [](World& w) { w.create("counter").add<Counter>(); });
    first.load("A");
    first.frames(1);
    first.load("B");
    first.frames(1);
    EXPECT_EQ(first.prefs().get_int("Starts"), 2);
    first.prefs().set_string("IsFreeCash", "Yes");

    // Takes over the stored data of first. No scene is loaded in it, so no Counter starts and the
    // count stays at 2.
    Harness restarted(first, {});
    EXPECT_EQ(restarted.prefs().get_int("Starts"), 2);
    EXPECT_EQ(restarted.prefs().get_string("IsFreeCash"), "Yes");
    EXPECT_FALSE(restarted.prefs().has_key("starts")) << "keys are case-sensitive";
}

TEST(Engine, RemoteSettingsComeFromTheGivenJson) {
    Harness h(
        {.remote_settings_json = R"({"Android_Ads": true, "Android_Priority": 27, "CrosPromo_0": "https://x/y.png"})"});
    EXPECT_TRUE(h.world().remote().get_bool("Android_Ads"));
    EXPECT_EQ(h.world().remote().get_int("Android_Priority"), 27);
    EXPECT_EQ(h.world().remote().get_string("CrosPromo_0"), "https://x/y.png");
    // A key that is absent reads as 0 and raises no error.
    EXPECT_EQ(h.world().remote().get_int("Absent"), 0);
}

// A settings or inventory file named at start that cannot be used ends the start, naming the
// file, before the data directory is touched.
TEST(Engine, BadStartFilesEndTheStartWithTheDataDirectoryUntouched) {
    TempDir dir;
    // The text breaks off after the colon and cannot be parsed, while list.json is valid JSON
    // whose top level is not an object.
    write_file(dir.path() / "malformed.json", "{\"Android_Ads\": ");
    write_file(dir.path() / "list.json", "[1, 2]");
    // set changes one option in otherwise fresh options; named is the file name that the
    // exception's text has to contain.
    struct Case {
        const char* what;
        std::function<void(runtime::EngineOptions&)> set;
        const char* named;
    };
    const std::vector<Case> cases{
        {"missing settings", [&](auto& o) { o.remote_settings_file = dir.path() / "absent.json"; }, "absent.json"},
        {"malformed settings", [&](auto& o) { o.remote_settings_file = dir.path() / "malformed.json"; },
         "malformed.json"},
        {"settings not an object", [&](auto& o) { o.remote_settings_file = dir.path() / "list.json"; }, "list.json"},
        {"malformed inventory", [&](auto& o) { o.ad_inventory = dir.path() / "malformed.json"; }, "malformed.json"},
    };
    for (const Case& c : cases) {
        runtime::EngineOptions o;
        // Only named here and not created, so a prefs.db found in it could come from nothing but
        // the engine.
        o.data_dir = dir.path() / "data";
        c.set(o);
        try {
            runtime::Engine engine(o);
            // Reached only if the constructor did not throw. ADD_FAILURE records the failure
            // without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": the engine started";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "prefs.db")) << c.what;
    }
}

// The window's opener takes the address as it is; what is no web address never reaches it.
TEST(Engine, OutsideAddressesGoToTheGivenOpenerOnlyWhenWebAddresses) {
    TempDir dir;
    std::vector<std::vector<std::string>> opened;
    runtime::EngineOptions o;
    o.data_dir = dir.path() / "data";
    o.launch_browser = true;
    o.url_opener = [&](const std::vector<std::string>& argv) {
        opened.push_back(argv);
        // Plays an opener that fails for one chosen address; argv[1] is where the address is
        // expected, and at() throws if it is absent.
        return argv.at(1).find("fails") == std::string::npos;
    };
    runtime::Engine engine(o);
    EXPECT_TRUE(engine.web().open_url("https://example.org/a?b=c&d=e"));
    EXPECT_FALSE(engine.web().open_url("file:///etc/passwd"));
    EXPECT_FALSE(engine.web().open_url("https://example.org/fails"));
    // Two calls for three requests: the file address was turned away before the opener.
    // opened_urls() is stricter still and lists only the address for which the opener returned
    // true.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].at(1), "https://example.org/a?b=c&d=e");
    EXPECT_EQ(engine.web().opened_urls(), std::vector<std::string>{"https://example.org/a?b=c&d=e"});
}

TEST(Engine, FrameLengthFollowsTheFrameRate) {
    Harness h({.frame_rate = 30});
    h.seconds(2);
    EXPECT_EQ(h.world().frame_count(), 60u);
    // A 30th of a second becomes 33333 us, so 60 frames make 1999980 us, slightly less than two
    // seconds.
    EXPECT_EQ(h.world().real_clock_us(), 60 * 33333);
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// Older versions kept the remote settings' last answer in the data directory itself; it moves to
// the cache directory and stays in use while a fetch fails.
TEST(Engine, TheRemoteSettingsCacheOfAnOlderDataDirectoryMovesToTheCacheAndStaysInUse) {
    TempDir dir;
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    write_file(data / runtime::RemoteSettingsService::kCacheFile, R"({"Android_Priority": 7})");
    runtime::EngineOptions o;
    o.data_dir = data;
    o.cache_dir = dir / "cache";
    o.remote_settings_url = "http://127.0.0.1:1/settings.json";  // refused: the cached answer serves
    {
        // The inner scope ends this engine before the second one starts on the same two
        // directories.
        runtime::Engine engine(o);
        EXPECT_EQ(engine.world().remote().get_int("Android_Priority"), 7);
        EXPECT_EQ(read_file(dir / "cache" / runtime::RemoteSettingsService::kCacheFile), R"({"Android_Priority": 7})");
        // The file was moved and not merely copied.
        EXPECT_FALSE(std::filesystem::exists(data / runtime::RemoteSettingsService::kCacheFile));
    }
    // A newer answer already in the cache wins; the old copy is dropped.
    write_file(data / runtime::RemoteSettingsService::kCacheFile, R"({"Android_Priority": 3})");
    runtime::Engine engine(o);
    // 7 can come only from the cache, since the old copy written just above says 3.
    EXPECT_EQ(engine.world().remote().get_int("Android_Priority"), 7);
    EXPECT_FALSE(std::filesystem::exists(data / runtime::RemoteSettingsService::kCacheFile));
}

}  // namespace
}  // namespace cb::test
