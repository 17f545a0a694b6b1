#include "runtime/net/http_get.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace cb::runtime {

void HttpCancel::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (httplib::Client* client : active_) client->stop();
}

bool HttpCancel::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

HttpAnswer http_get(const HttpUrl& url, const HttpGetOptions& options, HttpCancel* cancel) {
    HttpAnswer answer;
    httplib::Client client(url.origin());
    if (!client.is_valid()) {
        answer.error = "cannot reach " + url.origin();
        return answer;
    }
    const auto timeout = static_cast<time_t>(options.timeout.count());
    client.set_connection_timeout(timeout, 0);
    client.set_read_timeout(timeout, 0);
    client.set_write_timeout(timeout, 0);
    client.set_follow_location(true);
    client.enable_server_certificate_verification(true);
    if (!options.ca_cert_file.empty()) client.set_ca_cert_path(options.ca_cert_file);

    if (cancel != nullptr) {
        std::lock_guard lock(cancel->mutex_);
        if (cancel->cancelled_) {
            answer.error = "cancelled";
            return answer;
        }
        cancel->active_.push_back(&client);
    }
    // The body is taken piece by piece as it arrives, whatever its framing, and counted.
    std::string body;
    bool too_large = false;
    const auto receive = [&](const char* data, std::size_t size) {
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
            client.stop();
        }
    });
    httplib::Result result = client.Get(url.target, receive);
    {
        std::lock_guard lock(watch_mutex);
        finished = true;
    }
    watch_wake.notify_one();
    watchdog.join();
    if (cancel != nullptr) {
        std::lock_guard lock(cancel->mutex_);
        std::erase(cancel->active_, &client);
    }

    if (!result || too_large || timed_out) {
        answer.error = too_large   ? "the answer is larger than " + std::to_string(options.max_body_bytes) + " bytes"
                       : timed_out ? "no whole answer within " + std::to_string(options.total_timeout.count()) + " ms"
                                   : httplib::to_string(result.error());
        return answer;
    }
    answer.answered = true;
    answer.status = result->status;
    answer.body = std::move(body);
    return answer;
}

}  // namespace cb::runtime
