// The preference store: a read served from memory and a durable write.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "runtime/host/recording_log.h"
#include "runtime/store/sqlite_prefs.h"

namespace {

struct Store {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("citybus-bench-" + std::to_string(::getpid()));
    cb::runtime::RecordingLog log;
    std::unique_ptr<cb::runtime::SqlitePrefs> prefs;
    Store() {
        // A directory left by an earlier process with the same id would bring old keys into the
        // run.
        std::filesystem::remove_all(dir);
        prefs = cb::runtime::SqlitePrefs::open(dir, log);
        // With these hundred keys in place, the store holds 101 entries when the timing starts.
        for (int i = 0; i < 100; ++i) prefs->set_int("Key" + std::to_string(i), i);
        prefs->set_int("TotalCoins", 1000);
    }
    ~Store() {
        // Members outlive the destructor's body, so without this reset the store would still be
        // open while its directory is deleted.
        prefs.reset();
        std::filesystem::remove_all(dir);
    }
};

void store_read(benchmark::State& state) {
    Store s;
    for (auto _ : state) benchmark::DoNotOptimize(s.prefs->get_int("TotalCoins"));
}
BENCHMARK(store_read);

void store_write(benchmark::State& state) {
    Store s;
    int v = 0;
    // The value grows with each pass, so no write repeats the one before it.
    for (auto _ : state) s.prefs->set_int("TotalCoins", ++v);
}
BENCHMARK(store_write)->Unit(benchmark::kMicrosecond);

}  // namespace
