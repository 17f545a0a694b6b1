// One client of an HTTP(S) origin, for the net services' background threads. The client behind
// it (cpp-httplib, with OpenSSL for https) lives in a library of its own, libcitybus-http.so,
// loaded at the first request: a run that never goes online neither loads nor sets up TLS, and
// the simulator starts without binding those libraries' symbols.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace cb::runtime {

struct HttpClientSettings {
    std::string origin;               // "http://host:port" or "https://host"
    std::chrono::seconds timeout{5};  // for connecting, and for each read and write
    bool follow_redirects = false;
    std::string ca_cert_file;  // trusted certificates; empty: the system's (always verified)
};

struct HttpResult {
    bool answered = false;  // false: no answer; `error` says why
    int status = 0;
    std::string body;  // of a post (a get hands its body to the receiver)
    std::string error;
};

class HttpClient {
public:
    HttpClient() = default;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    virtual ~HttpClient() = default;

    // Takes the body piece by piece; returning false stops the transfer.
    using Receiver = std::function<bool(const char* data, std::size_t size)>;
    virtual HttpResult get(const std::string& target, const Receiver& receive) = 0;
    virtual HttpResult post(const std::string& target, const std::string& body, const std::string& content_type) = 0;
    // Shuts down the request in flight, from any thread.
    virtual void stop() = 0;
};

// A client of `settings.origin`; nullptr with `error` set when the origin is not usable or the
// client library cannot be loaded.
std::unique_ptr<HttpClient> open_http_client(const HttpClientSettings& settings, std::string& error);

// The library's entry point, found by name once it is loaded.
using HttpClientOpener = HttpClient* (*)(const HttpClientSettings& settings, std::string& error);
inline constexpr const char* kHttpClientOpenerName = "citybus_open_http_client";

}  // namespace cb::runtime
