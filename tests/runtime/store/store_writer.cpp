// A stream of preference store writes for the kill test:
//   store_writer DIR FIRST   writes "k<i>" = i for i = FIRST, FIRST+1, ... until killed, and
//                            prints each i on its own line once the write is acknowledged.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/host/recording_log.h"
#include "runtime/store/sqlite_prefs.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_writer DIR FIRST\n");
        return 2;
    }
    cb::runtime::RecordingLog log;
    auto prefs = cb::runtime::SqlitePrefs::open(argv[1], log);
    if (!prefs || !log.lines().empty()) return 1;  // a kill must never leave a damaged store
    for (long i = std::atol(argv[2]); i < 2'000'000'000L; ++i) {
        if (!prefs->try_set_int("k" + std::to_string(i), static_cast<std::int32_t>(i))) return 1;
        const std::string ack = std::to_string(i) + "\n";
        if (write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 1;
    }
    return 0;
}
