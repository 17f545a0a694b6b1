#include "runtime/net/http_get.h"

#include <httplib.h>

#include <algorithm>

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
    bool too_large = false;
    httplib::Result result = client.Get(url.target, [&](std::uint64_t current, std::uint64_t) {
        too_large = current > options.max_body_bytes;
        return !too_large;
    });
    if (cancel != nullptr) {
        std::lock_guard lock(cancel->mutex_);
        std::erase(cancel->active_, &client);
    }

    if (!result) {
        answer.error = too_large ? "the answer is larger than " + std::to_string(options.max_body_bytes) + " bytes"
                                 : httplib::to_string(result.error());
        return answer;
    }
    answer.answered = true;
    answer.status = result->status;
    answer.body = std::move(result->body);
    return answer;
}

}  // namespace cb::runtime
