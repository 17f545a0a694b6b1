// Damaged store files: whatever bytes lie in prefs.db (and, after a 0xff 0x00 0xff 0x00
// separator, in prefs.db-wal), opening the store never fails for them: a file it cannot use is
// moved aside byte for byte, and a write to the store it opens survives reopening it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "runtime/host/recording_log.h"
#include "runtime/store/sqlite_prefs.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory where there is a tmpfs: every write is synced to the disk, which a fuzzer need not wait for.
    static const fs::path dir = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                                ("citybus-store-fuzz-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(std::string_view("\xff\x00\xff\x00", 4));
    const std::string_view main_file = input.substr(0, split);
    write(dir / "prefs.db", main_file);
    if (split != std::string_view::npos) write(dir / "prefs.db-wal", input.substr(split + 4));

    cb::runtime::RecordingLog log;
    {
        auto prefs = cb::runtime::SqlitePrefs::open(dir, log);
        if (!prefs) std::abort();  // a damaged file is moved aside, never the end of the store
        if (fs::exists(dir / "prefs.db.corrupt-1") && read(dir / "prefs.db.corrupt-1") != main_file) std::abort();
        if (!prefs->try_set_int("FuzzWrite", 12345)) std::abort();
    }
    auto reopened = cb::runtime::SqlitePrefs::open(dir, log);
    if (!reopened || reopened->get_int("FuzzWrite", -1) != 12345) std::abort();
    return 0;
}
