// Replacing a small file so that a crash or a power cut leaves either the old contents or the
// new, never a mix or nothing: the new bytes go to a temporary file beside it, which is flushed
// to the disk (fsync) before it is renamed over the old one, and the directory is flushed before
// and after the rename so that both names are on the disk too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cb::runtime {

// Writes `body` as the whole of `path`, making its directory when it is missing. False with
// `problem` saying why when any step fails; the old file is then left as it was.
bool write_file_durably(const std::filesystem::path& path, std::string_view body, std::string& problem);

// The whole of the file at `path`, or nothing when it cannot be opened or read.
[[nodiscard]] std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace cb::runtime
