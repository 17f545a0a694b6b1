/*
 * Replaces a file by filling a sibling temporary file and renaming it over the target. One `ok`
 * flag runs down the sequence: after a failure the later steps are skipped, apart from closing the
 * descriptor and removing the temporary file, and `problem` keeps the first failure's text.
 * Reading is separate and pulls the whole stream into one string.
 */
#include "runtime/host/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace cb::runtime {

namespace {

// Reads errno, so call it right after the failing call, before another one can overwrite the
// value.
std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_all(int fd, std::string_view body) {
    // write may accept only part of the bytes: of 10000, a return of 4096 leaves 5904 for the next
    // pass. EINTR means a signal came before any byte was written, so the same bytes are tried
    // again. An empty body succeeds without a call.
    while (!body.empty()) {
        const ssize_t n = ::write(fd, body.data(), body.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        body.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool sync_directory(const std::filesystem::path& dir, std::string& problem) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem = system_error("cannot open " + dir.string());
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    // The message is built before close, which could change errno.
    if (!synced) problem = system_error("cannot flush " + dir.string());
    ::close(fd);
    return synced;
}

}  // namespace

bool write_file_durably(const std::filesystem::path& path, std::string_view body, std::string& problem) {
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        problem = "cannot make " + dir.string() + ": " + ec.message();
        return false;
    }
    // A name of its own, so that two writers or a temporary file left by a crash never meet.
    std::string tmp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkostemp replaces the X's inside `tmp` itself, so from here on `tmp` is the real name used
    // by the messages, the rename and the unlink. The file sits in the target's directory because
    // rename cannot cross file systems.
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = system_error("cannot make a temporary file in " + dir.string());
        return false;
    }
    bool ok = write_all(fd, body);
    if (!ok) problem = system_error("cannot write " + tmp);
    // mkostemp creates the file readable and writable by its owner alone; this gives it an
    // ordinary file's mode before it takes the target's name.
    if (ok && ::fchmod(fd, 0644) != 0) {
        problem = system_error("cannot set the mode of " + tmp);
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        problem = system_error("cannot flush " + tmp);
        ok = false;
    }
    // Runs even after a failure so that the descriptor is not leaked; its own error is reported
    // only when nothing failed earlier.
    if (::close(fd) != 0 && ok) {
        problem = system_error("cannot close " + tmp);
        ok = false;
    }
    ok = ok && sync_directory(dir, problem);
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        problem = system_error("cannot rename " + tmp + " to " + path.string());
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    return sync_directory(dir, problem);
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Only `in` is checked: an empty file sets the fail bit on `text`, and still comes back as an
    // empty string rather than nullopt.
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

}  // namespace cb::runtime
