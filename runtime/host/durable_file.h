// Replacing a small file so that a crash or a power cut leaves either the old contents or the
// new, never a mix or nothing: the new bytes go to a temporary file beside it, which is flushed
// to the disk (fsync) before it is renamed over the old one, and the directory is flushed before
// and after the rename so that both names are on the disk too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cb::runtime {

// Writes `body` as the whole of `path`, making its directory when it is missing. False with
// `problem` saying why when any step fails; the old file is then left as it was.
bool write_file_durably(const std::filesystem::path& path, std::string_view body, std::string& problem);

}  // namespace cb::runtime
