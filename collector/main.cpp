// citybus-collect: receives the game's analytics batches over HTTP and stores them in PostgreSQL.
//   citybus-collect --listen HOST:PORT --database URL [--connections N]
// Prints "citybus-collect: listening on http://HOST:PORT" once it serves; SIGINT or SIGTERM
// stop it after the requests in flight. Log lines go to standard error; the database's address
// is never printed whole (it may hold a password).
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <mutex>
#include <thread>

#include "collector/collector_server.h"
#include "collector/event_store.h"

namespace {

// HOST:PORT, the host possibly a bracketed IPv6 address.
bool split_listen(const std::string& text, std::string& host, int& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    host = text.substr(0, colon);
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    try {
        std::size_t used = 0;
        port = std::stoi(text.substr(colon + 1), &used);
        return used == text.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"citybus-collect: store the game's analytics batches in PostgreSQL"};
    std::string listen, database;
    std::size_t connections = 4;
    citybus::collector::BatchLimits limits;
    cli.add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free port)")->required();
    cli.add_option("--database", database, "libpq connection string or postgresql:// URL")->required();
    cli.add_option("--connections", connections, "database connections at most (default 4)")->check(CLI::Range(1, 256));
    cli.add_option("--max-batch-bytes", limits.max_bytes, "largest batch accepted (default 1 MiB)")
        ->check(CLI::Range(1024, 64 << 20));
    cli.add_option("--max-batch-events", limits.max_events, "most events in a batch (default 1000)")
        ->check(CLI::Range(1, 100000));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }
    std::string host;
    int port = 0;
    if (!split_listen(listen, host, port)) {
        std::cerr << "citybus-collect: --listen wants HOST:PORT\n";
        return 2;
    }

    // Signals are taken by a thread of their own, so the server stops cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::mutex log_mutex;
    const auto log = [&](std::string_view line) {
        std::lock_guard lock(log_mutex);
        std::cerr << "citybus-collect: " << line << '\n';
    };
    citybus::collector::EventStore store(database, connections);
    citybus::collector::CollectorServer server(store, limits, log);
    const int bound = server.bind(host, port);
    if (bound < 0) {
        std::cerr << "citybus-collect: cannot listen on " << listen << '\n';
        return 1;
    }
    if (!store.reachable())
        log("the database " + store.description() + " is unavailable; answering 503 until it is back");
    std::cout << "citybus-collect: listening on http://"
              << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << ':' << bound << std::endl;
    log("storing into the database " + store.description());

    std::thread watcher([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        server.stop();
    });
    const bool ok = server.serve();
    // The watcher waits for a signal; one sent to ourselves ends it if the server stopped alone.
    if (!ok) kill(getpid(), SIGTERM);
    watcher.join();
    const auto& c = server.counters();
    log("stopped: " + std::to_string(c.batches.load()) + " batches, " + std::to_string(c.events_stored.load()) +
        " events stored, " + std::to_string(c.duplicates.load()) + " sent again, " +
        std::to_string(c.rejected_batches.load()) + " batches rejected");
    return ok ? 0 : 1;
}
