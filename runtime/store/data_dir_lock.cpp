/*
 * Creates the data directory, opens its lock file and asks the kernel for an exclusive flock
 * without waiting. The open descriptor is the lock: acquire() hands it to a DataDirLock, moves
 * pass it on, and closing it lets go.
 */
#include "runtime/store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace cb::runtime {

std::optional<DataDirLock> DataDirLock::acquire(const std::filesystem::path& data_dir, std::string& error, bool* busy) {
    if (busy != nullptr) *busy = false;
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) {
        error = "could not create the data directory " + data_dir.string() + ": " + ec.message();
        return std::nullopt;
    }
    const std::filesystem::path file = data_dir / kFileName;
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would hold
    // the lock after the owner has gone. O_NOFOLLOW makes the open fail if the file is a symbolic
    // link.
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // In a directory that cannot be written, a lock file already there still serves.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = "could not open " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    int rc = 0;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved before close(), which may overwrite errno.
        const int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) {
            if (busy != nullptr) *busy = true;
            error = "the data directory " + data_dir.string() + " is in use by another copy of citybus";
        } else {
            error = "could not lock " + file.string() + ": " + std::strerror(err);
        }
        return std::nullopt;
    }
    return DataDirLock(fd);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    // Without this test, assigning an object to itself would close its own descriptor.
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace cb::runtime
