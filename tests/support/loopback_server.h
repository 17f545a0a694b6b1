// A real cpp-httplib server on 127.0.0.1 with a port the system picks, serving on its own thread
// for as long as the fixture lives; and a port on which connections are refused.
// Tests that include this must link PkgConfig::HTTPLIB (its defines change the class layout).
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace cb::test {

class LoopbackServer {
public:
    using Routes = std::function<void(httplib::Server&)>;

    // Routes are set up before the server starts: handlers cannot be added while it serves.
    explicit LoopbackServer(const Routes& routes) : LoopbackServer(std::make_unique<httplib::Server>(), routes) {}

    // For an httplib::SSLServer, `scheme` is "https".
    LoopbackServer(std::unique_ptr<httplib::Server> server, const Routes& routes, std::string scheme = "http")
        : server_(std::move(server)), scheme_(std::move(scheme)) {
        if (!server_->is_valid()) throw std::runtime_error("the loopback server could not be set up");
        routes(*server_);
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the loopback server could not bind a port");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Connections queue on the bound socket already; this only makes sure that stop() in the
        // destructor cannot come before the accept loop begins.
        for (int i = 0; i < 5000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LoopbackServer() {
        server_->stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string url(std::string_view path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

// A loopback port bound by a socket that never listens: every connection to it is refused.
class RefusedPort {
public:
    RefusedPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot bind a loopback port");
        port_ = ntohs(addr.sin_port);
    }
    ~RefusedPort() { close(fd_); }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    [[nodiscard]] std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace cb::test

namespace cb::test {

// A handler that holds its answer back until released, for tests of what happens while a
// request is in flight. Declare it before the server that uses it. Should a test end early
// without releasing it, the handler gives up waiting after 30 seconds, so the server can stop.
class HeldAnswer {
public:
    httplib::Server::Handler handler(std::string body, std::string content_type) {
        return [this, body = std::move(body), content_type = std::move(content_type)](const httplib::Request&,
                                                                                      httplib::Response& res) {
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
            res.set_content(body, content_type);
            finished_ = true;
        };
    }
    // Whether a request reached the handler within a bounded wait.
    bool wait_until_entered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return entered_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool finished() {
        std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    bool finished_ = false;
};

}  // namespace cb::test
