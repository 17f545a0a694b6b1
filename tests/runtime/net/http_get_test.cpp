/*
 * Checks that the HTTP client gives up on an answer at a size cap and at an overall time limit.
 * Each test starts a server on the loopback interface, sends its address through `get`, and
 * inspects the HttpAnswer that comes back: whether it counts as answered, its body size and its
 * error text. LoopbackServer answers through httplib handlers, while UntilCloseServer writes raw
 * bytes to a socket to produce a body with neither a length nor chunks.
 */
#include "runtime/net/http_get.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/loopback_server.h"

namespace cb::runtime {
namespace {
using test::LoopbackServer;
using namespace std::chrono_literals;

// This is 65536, the number the cap test looks for in the error text, so the two must change
// together.
constexpr std::size_t kCap = std::size_t{64} * 1024;

// Answers whose length is not known before they end: chunked, in pieces of 4096 bytes (one byte
// after each pause), for ever or until `total` bytes have gone.
void serve_chunks(httplib::Server& s, const std::string& path, std::size_t total, std::chrono::milliseconds pause) {
    s.Get(path, [total, pause](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [total, pause](std::size_t offset, httplib::DataSink& sink) {
                                             // `offset` is the number of body bytes sent so far:
                                             // with a total of 61440, the fifteenth piece of 4096
                                             // brings it to 61440 and the next call ends the body.
                                             // A total of zero turns the check off.
                                             if (total != 0 && offset >= total) {
                                                 sink.done();
                                                 return true;
                                             }
                                             if (pause.count() > 0) std::this_thread::sleep_for(pause);
                                             const std::string piece(pause.count() > 0 ? 1 : 4096, 'x');
                                             // A failed write returns false, which ends the
                                             // answer; an endless path stops this way once the
                                             // client has hung up.
                                             return sink.write(piece.data(), piece.size());
                                         });
    });
}

// A server that answers with no length and no chunks (the body ends when the connection
// closes) and never closes: bytes until the client hangs up.
class UntilCloseServer {
public:
    UntilCloseServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        // The port stays zero, so the system picks a free one at bind and getsockname reads it
        // back into `addr`.
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on a loopback port");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~UntilCloseServer() {
        // The flag must be set before the join, since both loops in serve() watch it, and the
        // listener is closed last because the thread still uses it until then.
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    UntilCloseServer(const UntilCloseServer&) = delete;
    UntilCloseServer& operator=(const UntilCloseServer&) = delete;
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    void serve() {
        pollfd p{listener_, POLLIN, 0};
        // A bare accept would block for good if no client came; waking every 20 ms lets the
        // destructor's flag be seen.
        while (!stop_ && poll(&p, 1, 20) <= 0) {
        }
        if (stop_) return;
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: image/png\r\n\r\n";
        const std::string piece(4096, 'x');
        // MSG_NOSIGNAL turns a hung-up client into a failed send; without it SIGPIPE would kill
        // the whole test process.
        bool ok = send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
        while (ok && !stop_) ok = send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) > 0;
        close(fd);
    }
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

HttpAnswer get(const std::string& url, const HttpGetOptions& options) {
    const std::optional<HttpUrl> parsed = parse_http_url(url);
    // Throwing keeps a mistyped address from passing as one of the refusals the tests expect.
    if (!parsed) throw std::runtime_error("bad test address " + url);
    return http_get(*parsed, options);
}

TEST(HttpGet, EveryAnswerIsCappedWhileItStreamsWhateverItsFraming) {
    LoopbackServer server([](httplib::Server& s) {
        serve_chunks(s, "/endless", 0, 0ms);
        serve_chunks(s, "/long-chunked", 4 * kCap, 0ms);
        serve_chunks(s, "/short-chunked", std::size_t{15} * 4096, 0ms);
        s.Get("/long", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kCap + 1, 'y'), "image/png");
        });
        s.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kCap, 'y'), "image/png");
        });
        s.Get("/to-endless", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/endless"); });
    });
    UntilCloseServer until_close;
    struct Case {
        std::string url;
        bool answered;
        // Zero for a refused answer: the bytes received before the cap was hit must not be handed
        // back.
        std::size_t body_size;
    };
    for (const Case& c : {
             Case{server.url("/endless"), false, 0},
             Case{server.url("/to-endless"), false, 0},
             Case{server.url("/long-chunked"), false, 0},
             Case{server.url("/long"), false, 0},
             Case{until_close.url(), false, 0},
             Case{server.url("/short-chunked"), true, std::size_t{15} * 4096},
             Case{server.url("/exact"), true, kCap},
         }) {
        SCOPED_TRACE(c.url);
        HttpGetOptions options;
        options.max_body_bytes = kCap;
        const HttpAnswer answer = get(c.url, options);
        EXPECT_EQ(answer.answered, c.answered) << answer.error;
        EXPECT_EQ(answer.body.size(), c.body_size);
        if (!c.answered) {
            EXPECT_NE(answer.error.find("larger than 65536 bytes"), std::string::npos) << answer.error;
        }
    }
}

TEST(HttpGet, AnAnswerThatTricklesIsCutOffAtTheOverallLimit) {
    // One byte every 20 ms never trips the read timeout, and stays far below the size cap.
    LoopbackServer server([](httplib::Server& s) { serve_chunks(s, "/trickle", 0, 20ms); });
    HttpGetOptions options;
    options.timeout = 5s;
    // At one byte every 20 ms, only about 20 bytes arrive before this limit.
    options.total_timeout = 400ms;
    const auto start = std::chrono::steady_clock::now();
    const HttpAnswer answer = get(server.url("/trickle"), options);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(answer.answered);
    EXPECT_NE(answer.error.find("no whole answer within 400 ms"), std::string::npos) << answer.error;
    // The lower bound shows that the limit, and not some earlier failure, ended the request.
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 4s) << "well before the read timeout would have ended it";
}

}  // namespace
}  // namespace cb::runtime
