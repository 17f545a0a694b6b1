/*
 * Runs one blocking GET and bounds it by body size, by an overall deadline and by a cancel token
 * that other threads may hold. http_get opens a client, enters it in the token's list, starts a
 * watchdog thread and blocks in the transfer while a receiver gathers the body. The watchdog and
 * cancel() both end a transfer by stopping the client, so the client must outlive the watchdog's
 * join and its own place in the list.
 */
#include "runtime/net/http_get.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace cb::runtime {

void HttpCancel::cancel() {
    // Held while the clients are stopped: http_get needs this mutex to take its client off the
    // list, so no pointer here dangles.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (HttpClient* client : active_) client->stop();
}

bool HttpCancel::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

HttpAnswer http_get(const HttpUrl& url, const HttpGetOptions& options, HttpCancel* cancel) {
    HttpAnswer answer;
    HttpClientSettings settings;
    settings.origin = url.origin();
    settings.timeout = options.timeout;
    settings.follow_redirects = true;
    settings.ca_cert_file = options.ca_cert_file;
    std::unique_ptr<HttpClient> client = open_http_client(settings, answer.error);
    if (!client) return answer;

    if (cancel != nullptr) {
        std::lock_guard lock(cancel->mutex_);
        // Checked under the same lock as the insertion, so a cancel either shows here or finds the
        // client listed.
        if (cancel->cancelled_) {
            answer.error = "cancelled";
            return answer;
        }
        cancel->active_.push_back(client.get());
    }
    // The body is taken piece by piece as it arrives, whatever its framing, and counted.
    std::string body;
    bool too_large = false;
    const auto receive = [&](const char* data, std::size_t size) {
        // Written as a subtraction that cannot wrap: with a limit of 100 and 90 held, a piece of
        // 10 fits and one of 11 ends the transfer.
        too_large = size > options.max_body_bytes - std::min(body.size(), options.max_body_bytes);
        if (too_large) return false;
        body.append(data, size);
        return true;
    };
    // The overall limit: a watchdog stops the client at the deadline, wherever it waits.
    std::mutex watch_mutex;
    std::condition_variable watch_wake;
    bool finished = false;
    bool timed_out = false;
    std::thread watchdog([&] {
        std::unique_lock lock(watch_mutex);
        if (!watch_wake.wait_for(lock, options.total_timeout, [&] { return finished; })) {
            timed_out = true;
            client->stop();
        }
    });
    HttpResult result = client->get(url.target, receive);
    {
        std::lock_guard lock(watch_mutex);
        finished = true;
    }
    watch_wake.notify_one();
    watchdog.join();
    if (cancel != nullptr) {
        std::lock_guard lock(cancel->mutex_);
        std::erase(cancel->active_, client.get());
    }

    // The size and the deadline come first, as the client's own error would only tell of a stopped
    // transfer.
    if (!result.answered || too_large || timed_out) {
        answer.error = too_large   ? "the answer is larger than " + std::to_string(options.max_body_bytes) + " bytes"
                       : timed_out ? "no whole answer within " + std::to_string(options.total_timeout.count()) + " ms"
                                   : result.error;
        return answer;
    }
    answer.answered = true;
    answer.status = result.status;
    answer.body = std::move(body);
    return answer;
}

}  // namespace cb::runtime
