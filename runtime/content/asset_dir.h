// Where the game's content files (assets/: models, sounds, textures) are: installed beside the
// executable's share folder, else in the source tree the build came from.
#pragma once

#include <string>

namespace cb::content {

// The assets folder for an executable in `executable_dir` (with or without a trailing slash):
// `<executable_dir>/../share/citybus/assets` when it exists, else the source tree's `assets`
// folder when it exists, else empty (every model then draws as its stand-in and every sound is
// made in code).
[[nodiscard]] std::string find_assets_dir(const std::string& executable_dir);

}  // namespace cb::content
