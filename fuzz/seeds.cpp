// Writes the binary seeds of the fuzz corpora, made here rather than kept as opaque files:
//   fuzz_seeds DIR   writes DIR/picture_fuzz/* (PNGs and JPEGs of each layout) and
//                    DIR/store_fuzz/* (real store files, with and without a write-ahead log)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/host/recording_log.h"
#include "runtime/store/sqlite_prefs.h"
#include "support/picture_files.h"

namespace fs = std::filesystem;
using namespace cb::test;

namespace {

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void picture_seeds(const fs::path& dir) {
    fs::create_directories(dir);
    const std::vector<std::uint8_t> rgba = pattern(9, 7, 4);
    write(dir / "rgba.png", encode_png(9, 7, PNG_FORMAT_RGBA, rgba.data()));
    write(dir / "rgb.png", encode_png(9, 7, PNG_FORMAT_RGB, rgba.data()));
    write(dir / "grey.png", encode_png(9, 7, PNG_FORMAT_GRAY, rgba.data()));
    write(dir / "grey-alpha.png", encode_png(9, 7, PNG_FORMAT_GA, rgba.data()));
    write(dir / "grey16.png", encode_png(4, 4, PNG_FORMAT_LINEAR_Y, rgba.data()));
    write(dir / "rgba16.png", encode_png(3, 2, PNG_FORMAT_LINEAR_RGB_ALPHA, rgba.data()));
    const std::vector<std::uint8_t> rgb = pattern(24, 16, 3);
    write(dir / "baseline.jpg", encode_jpeg(24, 16, rgb));
    write(dir / "progressive.jpg", encode_jpeg(24, 16, rgb, true));
    write(dir / "low-quality.jpg", encode_jpeg(24, 16, rgb, false, 10));
    write(dir / "grey16.pgm", "P5\n2 2\n65535\n\x01\x02\x03\x04\x05\x06\x07\x08");
}

void store_seeds(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path scratch = fs::temp_directory_path() / ("citybus-fuzz-seeds-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    cb::runtime::RecordingLog log;
    {
        auto prefs = cb::runtime::SqlitePrefs::open(scratch, log);
        if (!prefs) return;
        prefs->set_int("TotalCoins", 18333);
        prefs->set_string("IsFreeCash", "Yes");
        // Both files while the store is open: the writes still sit in the write-ahead log.
        write(dir / "with-wal",
              read(scratch / "prefs.db") + std::string("\xff\x00\xff\x00", 4) + read(scratch / "prefs.db-wal"));
    }
    write(dir / "checkpointed", read(scratch / "prefs.db"));
    write(dir / "empty", "");
    fs::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    picture_seeds(fs::path(argv[1]) / "picture_fuzz");
    store_seeds(fs::path(argv[1]) / "store_fuzz");
    return 0;
}
