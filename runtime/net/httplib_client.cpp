// The HTTP client library (libcitybus-http.so): cpp-httplib behind HttpClient.
#include <httplib.h>

#include "runtime/net/http_client.h"

namespace cb::runtime {
namespace {

// Adapts httplib's client to the virtual interface, so the program needs only the opener below and
// never httplib's own symbols.
class HttplibClient final : public HttpClient {
public:
    explicit HttplibClient(const HttpClientSettings& settings) : client_(settings.origin) {
        const auto timeout = static_cast<time_t>(settings.timeout.count());
        client_.set_connection_timeout(timeout, 0);
        client_.set_read_timeout(timeout, 0);
        client_.set_write_timeout(timeout, 0);
        client_.set_follow_location(settings.follow_redirects);
        client_.enable_server_certificate_verification(true);
        if (!settings.ca_cert_file.empty()) client_.set_ca_cert_path(settings.ca_cert_file);
    }
    [[nodiscard]] bool valid() const { return client_.is_valid(); }

    HttpResult get(const std::string& target, const Receiver& receive) override {
        // httplib passes the body to the receiver as it arrives; a false from it aborts the
        // request, which then comes back as an error.
        return result_of(client_.Get(target, [&](const char* data, std::size_t size) { return receive(data, size); }));
    }
    HttpResult post(const std::string& target, const std::string& body, const std::string& content_type) override {
        return result_of(client_.Post(target, body, content_type));
    }
    void stop() override { client_.stop(); }

private:
    static HttpResult result_of(httplib::Result result) {
        HttpResult r;
        // Empty only when there was no usable response. A 404 is still an answer: `answered` is
        // true and `status` is 404, for the caller to judge.
        if (!result) {
            r.error = httplib::to_string(result.error());
            return r;
        }
        r.answered = true;
        r.status = result->status;
        r.body = std::move(result->body);
        return r;
    }

    httplib::Client client_;
};

}  // namespace
}  // namespace cb::runtime

// C linkage keeps the name unmangled, so that dlsym finds it by kHttpClientOpenerName; the two
// spellings must stay equal. The visibility exports it even from a library built with hidden
// symbols.
extern "C" __attribute__((visibility("default"))) cb::runtime::HttpClient* citybus_open_http_client(
    const cb::runtime::HttpClientSettings& settings, std::string& error) {
    auto client = std::make_unique<cb::runtime::HttplibClient>(settings);
    if (!client->valid()) {
        error = "cannot reach " + settings.origin;
        return nullptr;
    }
    // Ownership passes to the caller; open_http_client puts the pointer straight into a
    // unique_ptr.
    return client.release();
}
