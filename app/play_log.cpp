/*
 * Keeps one run's log file and offers a stream that writes to it and to another stream at once.
 * The constructor makes the directory, thins out old logs and then opens the new file. Text sent
 * through the tee is shown at once but gathered until its newline, when PlayLog::line writes it
 * out.
 */
#include "app/play_log.h"

#include <algorithm>
#include <cctype>
#include <streambuf>
#include <system_error>
#include <utility>
#include <vector>

#include "app/screenshots.h"

namespace citybus::app {

namespace {

// Passes every character to the shown stream and each finished line to the log file.
class TeeBuffer : public std::streambuf {
public:
    TeeBuffer(std::ostream& shown, PlayLog& log) : shown_(shown), log_(log) {}
    // Text left without a newline is logged here, so the tee must be destroyed before its PlayLog.
    ~TeeBuffer() override {
        if (!pending_.empty()) log_.line(pending_);
    }
    TeeBuffer(const TeeBuffer&) = delete;
    TeeBuffer& operator=(const TeeBuffer&) = delete;

protected:
    // The buffer has no put area, so each character arrives here: "ab\n" is shown as it comes and
    // logged once as "ab".
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        shown_.put(ch);
        if (ch == '\n') {
            log_.line(pending_);
            pending_.clear();
        } else {
            pending_ += ch;
        }
        return c;
    }
    // A flush leaves an unfinished line pending, or the log would split it in two.
    int sync() override {
        shown_.flush();
        return 0;
    }

private:
    std::ostream& shown_;
    PlayLog& log_;
    std::string pending_;
};

class TeeStream : public std::ostream {
public:
    // The base is built before buffer_, so it starts with no buffer; rdbuf then attaches the real
    // one and clears the error state.
    TeeStream(std::ostream& shown, PlayLog& log) : std::ostream(nullptr), buffer_(shown, log) { rdbuf(&buffer_); }

private:
    TeeBuffer buffer_;
};

// Removes all but the newest `keep - 1` logs of earlier runs, to make room for this one.
void prune(const std::filesystem::path& dir, int keep) {
    std::error_code ec;
    std::vector<std::filesystem::path> logs;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("play-") && name.ends_with(".log")) logs.push_back(entry.path());
    }
    // Oldest first: by the moment in the name, then by the "-N" of a second's later runs.
    const auto order = [](const std::filesystem::path& p) {
        const std::string stem = p.stem().string();
        constexpr std::size_t kStamp = std::string_view("play-YYYYMMDD-HHMMSS").size();
        // The stamp takes 20 characters, so "play-YYYYMMDD-HHMMSS-3" has the suffix "3" from index
        // 21.
        const std::string suffix = stem.size() > kStamp + 1 ? stem.substr(kStamp + 1) : "";
        const bool numbered = !suffix.empty() && std::all_of(suffix.begin(), suffix.end(),
                                                             [](unsigned char c) { return std::isdigit(c) != 0; });
        // Compared as numbers, "-10" sorts after "-2"; no suffix counts as 1. Under nine digits,
        // stoi cannot overflow.
        return std::pair(stem.substr(0, kStamp), numbered && suffix.size() < 9 ? std::stoi(suffix) : 1);
    };
    std::sort(logs.begin(), logs.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
    // With 25 logs and keep at 20, 6 go and 19 stay. The count is signed so that a few logs give a
    // negative excess and no removals.
    const auto excess = static_cast<std::ptrdiff_t>(logs.size()) - (keep - 1);
    for (std::ptrdiff_t i = 0; i < excess; ++i) std::filesystem::remove(logs[static_cast<std::size_t>(i)], ec);
}

}  // namespace

PlayLog::PlayLog(const std::filesystem::path& dir, std::time_t when, std::string& problem) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        problem = "cannot make " + dir.string() + ": " + ec.message();
        return;
    }
    prune(dir, kKept);
    path_ = moment_path(dir, "play", ".log", when);
    file_.open(path_, std::ios::out | std::ios::trunc);
    if (!file_) problem = "cannot write " + path_.string();
}

void PlayLog::line(std::string_view text) {
    // Without a file, lines are dropped quietly, so callers need not check open() first.
    if (!file_.is_open()) return;
    file_ << text << '\n';
    file_.flush();
}

std::unique_ptr<std::ostream> PlayLog::tee(std::ostream& shown) { return std::make_unique<TeeStream>(shown, *this); }

}  // namespace citybus::app
