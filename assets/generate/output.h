// What every content generator does with the files it makes: writes them into a folder, or checks
// that the folder already holds exactly those bytes (the test that keeps the committed files from
// drifting from their generator).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace citybus::assets {

struct MadeFile {
    std::string name;  // within the folder
    std::vector<std::uint8_t> bytes;
};

// `make_x DIR` writes the files into DIR; `make_x --check DIR` prints each file of DIR that is
// missing or differs and fails. The exit status of the program.
int write_or_check(int argc, char** argv, const char* program, const std::vector<MadeFile>& files);

}  // namespace citybus::assets
