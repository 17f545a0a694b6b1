// One copy of the game owns a data directory at a time.
//
// The owner holds an advisory lock (flock) on `citybus.lock` in the directory for as long as it
// runs. The kernel drops the lock when the process ends in any way, killed included, so a lock
// is never left behind: the file staying there means nothing by itself.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace cb::runtime {

// Thrown when another process holds the data directory.
class DataDirInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataDirLock {
public:
    static constexpr const char* kFileName = "citybus.lock";

    // Takes the lock without waiting, creating the directory when needed. Returns nullopt with
    // `error` filled when another process holds it (`busy` set) or the file cannot be made.
    static std::optional<DataDirLock> acquire(const std::filesystem::path& data_dir, std::string& error,
                                              bool* busy = nullptr);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace cb::runtime
