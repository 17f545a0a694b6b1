// One blocking HTTP(S) GET, for the background threads of the net services.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/net/http_client.h"
#include "runtime/net/url.h"

namespace cb::runtime {

struct HttpGetOptions {
    std::chrono::seconds timeout{5};  // for connecting, and for each read and write
    // The whole request, redirects included: a server that trickles its answer is cut off.
    std::chrono::milliseconds total_timeout{30'000};
    // A longer answer is dropped as a failure, counted as it arrives (after decompression), so
    // that neither a length nor its absence (chunked, or until the connection closes) matters.
    std::size_t max_body_bytes = 32u << 20;
    std::string ca_cert_file;  // trusted certificates; empty: the system's
};

struct HttpAnswer {
    bool answered = false;  // false: no answer (unreachable, refused, timed out, TLS failure)
    int status = 0;
    std::string body;
    std::string error;  // why there was no answer
};

// Lets another thread stop requests: those in flight are shut down and later ones fail at once.
// One token may serve several threads.
class HttpCancel {
public:
    void cancel();
    [[nodiscard]] bool cancelled() const;

private:
    friend HttpAnswer http_get(const HttpUrl&, const HttpGetOptions&, HttpCancel*);
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::vector<HttpClient*> active_;
};

// Follows redirects; verifies certificates (and the host name) for https.
HttpAnswer http_get(const HttpUrl& url, const HttpGetOptions& options, HttpCancel* cancel = nullptr);

}  // namespace cb::runtime
