// The log file of one run of `play`: play-YYYYMMDD-HHMMSS.log in the user's state place
// ($XDG_STATE_HOME/citybus, runtime/host/user_places.h), holding every line the run said (the
// game's log at every level, whatever --log-level shows, and play's own lines), so that a run
// can be looked into afterwards. The newest 20 are kept; older ones are removed when a run starts.
#pragma once

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace citybus::app {

class PlayLog {
public:
    static constexpr int kKept = 20;

    // Opens a new file in `dir` named for the local time `when` ("-2", "-3", ... added while the
    // name is taken). When it cannot be made, `problem` says why and the log writes nothing.
    PlayLog(const std::filesystem::path& dir, std::time_t when, std::string& problem);

    [[nodiscard]] bool open() const { return file_.is_open(); }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // One line (a newline is added), written through at once so a crash keeps what came before.
    void line(std::string_view text);
    // A stream whose text goes both to `shown` and, line by line, to this file.
    [[nodiscard]] std::unique_ptr<std::ostream> tee(std::ostream& shown);

private:
    std::filesystem::path path_;
    std::ofstream file_;
};

}  // namespace citybus::app
