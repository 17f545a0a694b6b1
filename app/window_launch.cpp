/*
 * Finds citybus-window in the running program's own directory and executes it with the caller's
 * arguments.
 */
#include "app/window_launch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace citybus::app {

int exec_window(char** argv, std::ostream& err) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path program = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / "citybus-window";
    std::string name = program.string();
    // The first entry points into `name`, which must stay alive and unchanged until execv.
    std::vector<char*> args{name.data()};
    for (char** a = argv + 1; *a; ++a) args.push_back(*a);
    // execv finds the end of the list by this null.
    args.push_back(nullptr);
    ::execv(name.c_str(), args.data());
    // Saved at once, since writing to the stream may change errno.
    const int error = errno;
    err << "citybus play: cannot start the window program " << name << ": " << std::strerror(error) << "\n";
    return 1;
}

}  // namespace citybus::app
