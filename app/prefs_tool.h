// `citybus prefs`: list, read, write and reset the preference store of a data directory.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace citybus::app {

// `action` is list, get, set or reset; `args` its arguments. Returns the exit status.
int run_prefs(const std::filesystem::path& data_dir, const std::string& action, const std::vector<std::string>& args,
              bool as_string, std::ostream& out, std::ostream& err);

}  // namespace citybus::app
