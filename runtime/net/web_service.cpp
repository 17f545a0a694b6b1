/*
 * Fetches and decodes pictures on worker threads, hands the results back on the thread that polls,
 * and starts an external program for outside addresses. A download travels from jobs_ through a
 * worker to finished_, and from there to its callback; mutex_ guards both queues, the pending
 * count and the stop flag. With a simulated clock, due_ also records when each answer may be
 * delivered, and polling follows that order instead of the order of completion. Opened addresses
 * and child processes are handled without the lock, so those calls belong on the polling thread.
 */
#include "runtime/net/web_service.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "runtime/host/log_text.h"
#include "runtime/net/picture_decode.h"
#include "runtime/net/url.h"

extern char** environ;

namespace cb::runtime {

WebService::WebService(Log& log) : WebService(log, WebOptions{}) {}

WebService::WebService(Log& log, WebOptions options) : log_(log), options_(std::move(options)) {
    // With no worker, jobs would stay queued, and a poll on the simulated clock would wait for an
    // answer that can't come.
    if (options_.workers < 1) options_.workers = 1;
}

WebService::~WebService() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a worker can't test the flag, miss the notification and then
        // sleep through the join. The cancel comes before the joins so that a worker inside a
        // request need not run to its timeout.
        stopping_ = true;
        jobs_.clear();
    }
    cancel_.cancel();
    wake_.notify_all();
    finished_cv_.notify_all();
    for (std::thread& t : workers_) t.join();
    // An opener still running is left to finish on its own; it is reaped when this process ends.
    reap_children();
}

void WebService::download_image(std::string_view url, std::function<void(const ImageDownload&)> done) {
    {
        std::lock_guard lock(mutex_);
        // The id ties a job to its entry in due_, since workers may finish in a different order
        // from the requests.
        const std::uint64_t id = next_id_++;
        jobs_.push_back({id, std::string(url), std::move(done)});
        ++pending_;
        // A request made at 1,000,000 with the default latency falls due at 1,500,000; a negative
        // latency counts as zero. The clock is called with mutex_ held, so it must not call back
        // into methods that take that lock.
        if (options_.simulated_clock_us)
            due_.push_back({id, options_.simulated_clock_us() + std::max<std::int64_t>(options_.answer_latency_us, 0)});
        if (workers_.empty())
            for (int i = 0; i < options_.workers; ++i) workers_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

std::size_t WebService::pending_downloads() const {
    std::lock_guard lock(mutex_);
    // Counts downloads that are queued, being fetched or finished, until deliver() takes each one
    // off.
    return pending_;
}

std::size_t WebService::finished_downloads() const {
    std::lock_guard lock(mutex_);
    return finished_.size();
}

void WebService::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so other workers and the polling thread carry on during a slow
        // request. If the service began stopping meanwhile, the result is dropped below.
        ImageDownload result = fetch_image(job.url);
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        finished_.push_back({job.id, std::move(job.url), std::move(result), std::move(job.done)});
        finished_cv_.notify_all();
    }
}

// Runs on a worker thread and therefore logs nothing: each failure becomes a status and a text in
// the result, which deliver() can act on later. It reads options_ without the lock, which holds
// because they don't change after construction.
ImageDownload WebService::fetch_image(const std::string& url) {
    ImageDownload result;
    std::string problem;
    const std::optional<HttpUrl> parsed = parse_http_url(url, &problem);
    if (!parsed) {
        result.status = ImageDownload::Status::network_error;
        result.error = problem;
        return result;
    }
    HttpGetOptions get_options;
    get_options.timeout = options_.timeout;
    get_options.total_timeout = options_.total_timeout;
    get_options.max_body_bytes = options_.max_image_bytes;
    get_options.ca_cert_file = options_.ca_cert_file;
    HttpAnswer answer = http_get(*parsed, get_options, &cancel_);
    if (!answer.answered) {
        result.status = ImageDownload::Status::network_error;
        result.error = answer.error;
        return result;
    }
    result.http_status = answer.status;
    // Any status outside 2xx that gets this far, such as 302 or 404, is an http_error, and its
    // body is never decoded.
    if (answer.status < 200 || answer.status > 299) {
        result.status = ImageDownload::Status::http_error;
        result.error = "HTTP " + std::to_string(answer.status);
        return result;
    }

    PictureLimits limits;
    limits.max_pixels = options_.max_image_pixels;
    DecodedPicture picture = decode_picture(
        std::span(reinterpret_cast<const std::uint8_t*>(answer.body.data()), answer.body.size()), limits);
    if (!picture.ok) {
        result.status = ImageDownload::Status::not_an_image;
        result.error = "the answer is not a picture that can be shown: " + picture.error;
        return result;
    }
    auto texture = std::make_shared<Texture>();
    texture->name = url;
    texture->width = picture.width;
    texture->height = picture.height;
    texture->rgba = std::move(picture.rgba);
    result.status = ImageDownload::Status::ok;
    result.texture = std::move(texture);
    return result;
}

void WebService::deliver(Finished& f) {
    {
        std::lock_guard lock(mutex_);
        // Lowered before the callback runs, so a callback that asks for pending_downloads() no
        // longer counts its own download. The lock is released first because the callback may
        // start another download, which takes the same mutex.
        --pending_;
    }
    if (f.result.status == ImageDownload::Status::not_an_image)
        log_.warning("picture " + quote_for_log(f.url) + " not used: " + f.result.error);
    if (f.done) f.done(f.result);
}

std::size_t WebService::poll() {
    if (options_.simulated_clock_us) {
        const std::size_t ran = poll_due();
        reap_children();
        return ran;
    }
    std::vector<Finished> ready;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole batch keeps the lock short and leaves answers that arrive during the
        // callbacks for the next poll.
        ready.swap(finished_);
    }
    for (Finished& f : ready) deliver(f);
    reap_children();
    return ready.size();
}

std::size_t WebService::poll_due() {
    // Read once, so the cutoff stays fixed while callbacks run. A callback's new download can
    // still run in this same call if the latency is zero and the clock has not moved.
    const std::int64_t now = options_.simulated_clock_us();
    std::size_t ran = 0;
    while (!due_.empty() && due_.front().at_us <= now) {
        const std::uint64_t id = due_.front().id;
        due_.pop_front();
        Finished f;
        {
            // The answer's moment has come: wait for it (the request's own timeouts bound this).
            std::unique_lock lock(mutex_);
            // If download 2 finishes before download 1, it stays in finished_ until 1 has been
            // delivered.
            auto mine = [&] {
                return std::find_if(finished_.begin(), finished_.end(), [id](const Finished& x) { return x.id == id; });
            };
            // Waiting releases mutex_, which a worker needs to store its answer.
            finished_cv_.wait(lock, [&] { return stopping_ || mine() != finished_.end(); });
            const auto it = mine();
            // Reached without an answer only when the service is stopping.
            if (it == finished_.end()) return ran;
            f = std::move(*it);
            finished_.erase(it);
        }
        deliver(f);
        ++ran;
    }
    return ran;
}

bool WebService::open_url(std::string_view url) {
    std::string problem;
    if (!parse_http_url(url, &problem)) {
        log_.warning("refused to open " + quote_for_log(url) + ": " + problem);
        return false;
    }
    const std::vector<std::string> argv{options_.opener_program, std::string(url)};
    const bool started = options_.opener ? options_.opener(argv) : spawn(argv);
    if (!started) {
        // spawn() logs its own failures with the system's reason, so only a replaced opener needs
        // a line here.
        if (options_.opener) log_.warning("could not open " + quote_for_log(url) + ": the opener failed");
        return false;
    }
    opened_.emplace_back(url);
    if (open_listener_) open_listener_(opened_.back());
    return true;
}

bool WebService::spawn(const std::vector<std::string>& argv) {
    // The argument vector takes non-const char pointers ending in a null. They point into these
    // copies, which must stay unchanged until the spawn call returns.
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    args.reserve(copies.size() + 1);
    for (std::string& a : copies) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The error comes back as the return value, not through errno, and the program is looked up on
    // PATH.
    const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        log_.warning("could not open " + quote_for_log(argv.back()) + ": cannot start " + quote_for_log(argv[0]) +
                     " (" + std::strerror(err) + ")");
        return false;
    }
    children_.push_back(pid);
    return true;
}

void WebService::reap_children() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        // Asks about one known child at a time, leaving other children of the process alone, and
        // doesn't block. A result of 0 means still running and keeps the entry; ECHILD means there
        // is nothing left to wait for and drops it.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

}  // namespace cb::runtime
