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

    // Runs the completions of finished downloads, in the order they finished, and reaps opener
    // processes that have ended. Main thread. Returns how many completions ran.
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
        std::string url;
        std::function<void(const ImageDownload&)> done;
    };
    struct Finished {
        std::string url;
        ImageDownload result;
        std::function<void(const ImageDownload&)> done;
    };

    void work();
    ImageDownload fetch_image(const std::string& url);
    bool spawn(const std::vector<std::string>& argv);
    void reap_children();

    Log& log_;
    WebOptions options_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Finished> finished_;
    std::size_t pending_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    HttpCancel cancel_;

    std::vector<std::string> opened_;
    OpenListener open_listener_;
    std::vector<pid_t> children_;
};

}  // namespace cb::runtime
