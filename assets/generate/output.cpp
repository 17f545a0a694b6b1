/*
 * Takes files already built in memory and either writes them under a directory or compares them
 * byte for byte with what is there. Checking changes nothing on disk and goes through the whole
 * list, so one run reports every mismatch, while writing stops at the first failure.
 */
#include "output.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>

namespace citybus::assets {

int write_or_check(int argc, char** argv, const char* program, const std::vector<MadeFile>& files) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: " << program << " [--check] DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    int stale = 0;
    for (const MadeFile& f : files) {
        const std::filesystem::path path = dir / f.name;
        if (check) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<std::uint8_t> old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // A file that cannot be opened reads as empty, so is_open() is what tells it from a
            // file whose expected bytes are empty.
            if (!in.is_open() || old != f.bytes) {
                std::cerr << program << ": " << path.string() << " is not what the generator makes; run " << program
                          << " " << dir.string() << " and commit the result\n";
                ++stale;
            }
            continue;
        }
        std::filesystem::create_directories(dir);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
        if (!out) {
            std::cerr << program << ": cannot write " << path.string() << '\n';
            return 1;
        }
    }
    if (!check) std::cout << program << ": wrote " << files.size() << " files into " << dir.string() << '\n';
    // Only checking raises stale, so a finished write returns 0.
    return stale == 0 ? 0 : 1;
}

}  // namespace citybus::assets
