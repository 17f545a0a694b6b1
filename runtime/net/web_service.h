// Image downloads and outside addresses.
//
// Downloads run on a small pool of worker threads (started with the first download, joined on
// destruction) and are decoded there into RGBA (PNG and JPEG only, see picture_decode.h). Their
// completions wait in a queue and run from poll(), which the engine calls once a frame on the
// main thread; an answer that is no usable picture is one warning line then.
//
// Outside addresses are checked (http and https only, no whitespace or control characters, no
// user name) and handed to the desktop's opener as one argument of its argument vector, never
// through a shell. The opener can be replaced, so that tests and headless runs start no browser.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/web.h"
#include "runtime/net/http_get.h"

namespace cb::runtime {

// Starts the program argv[0] with the arguments argv[1...]. Returns whether it started.
using Opener = std::function<bool(const std::vector<std::string>& argv)>;

struct WebOptions {
    // Empty: the program is started with posix_spawnp (standard input and output on /dev/null,
    // so that it cannot write into the simulator's output) and reaped from poll().
    Opener opener;
    std::string opener_program = "xdg-open";
    std::chrono::seconds timeout{5};                  // connecting, and each read and write
    std::chrono::milliseconds total_timeout{30'000};  // the whole download
    int workers = 2;
    std::size_t max_image_bytes = 32u << 20;  // a longer answer is a network error
    // Decoded, a picture holds at most this many pixels (4 MB of RGBA): a larger JPEG is scaled
    // down while it is decoded, a larger PNG is refused (not_an_image).
    long max_image_pixels = 1L << 20;
    std::string ca_cert_file;  // trusted certificates for https; empty: the system's
    // Headless runs on a simulated clock set this (in microseconds): each download's completion
    // then runs at the first poll() at least `answer_latency_us` of that clock after the request,
    // in the order asked, poll() waiting there for the worker when the answer is not in yet. When
    // an answer lands then no longer depends on the machine's or the server's speed, so a run
    // with the same seed and the same answers is the same run. Empty: completions run at the
    // first poll() after they finish (real time, the window).
    std::function<std::int64_t()> simulated_clock_us;
    std::int64_t answer_latency_us = 500'000;
};

class WebService : public Web {
public:
    using OpenListener = std::function<void(std::string_view url)>;

    explicit WebService(Log& log);
    WebService(Log& log, WebOptions options);
    // Cancels what is in flight and joins the workers. Completions not yet delivered are dropped.
    ~WebService() override;
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    void download_image(std::string_view url, std::function<void(const ImageDownload&)> done) override;
    bool open_url(std::string_view url) override;

    // Runs the completions of finished downloads, in the order they finished (on a simulated
    // clock: those that are due, in the order asked), and reaps opener processes that have
    // ended. Main thread. Returns how many completions ran.
    std::size_t poll();
    // Downloads asked for whose completion has not run yet.
    [[nodiscard]] std::size_t pending_downloads() const;
    // Downloads that have finished and whose completion waits for the next poll().
    [[nodiscard]] std::size_t finished_downloads() const;

    // Every address handed to the opener, oldest first.
    [[nodiscard]] const std::vector<std::string>& opened_urls() const { return opened_; }
    // Called with each address handed to the opener.
    void set_open_listener(OpenListener listener) { open_listener_ = std::move(listener); }

private:
    struct Job {
        std::uint64_t id = 0;
        std::string url;
        std::function<void(const ImageDownload&)> done;
    };
    struct Finished {
        std::uint64_t id = 0;
        std::string url;
        ImageDownload result;
        std::function<void(const ImageDownload&)> done;
    };
    // A download's moment on the simulated clock. Main thread only.
    struct Due {
        std::uint64_t id = 0;
        std::int64_t at_us = 0;
    };

    void work();
    void deliver(Finished& finished);
    std::size_t poll_due();
    ImageDownload fetch_image(const std::string& url);
    bool spawn(const std::vector<std::string>& argv);
    void reap_children();

    Log& log_;
    WebOptions options_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_cv_;  // a worker put an answer into finished_
    std::deque<Job> jobs_;
    std::vector<Finished> finished_;
    std::uint64_t next_id_ = 1;
    std::deque<Due> due_;
    std::size_t pending_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    HttpCancel cancel_;

    std::vector<std::string> opened_;
    OpenListener open_listener_;
    std::vector<pid_t> children_;
};

}  // namespace cb::runtime
