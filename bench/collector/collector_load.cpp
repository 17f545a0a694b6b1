// Sends analytics batches to running collectors as fast as they take them and prints the events
// a second they stored. Each client is an install of its own, sending its batches in turn to
// the collectors (round robin), one request at a time.
//   collector_load --ports P1,P2,... [--clients 8] [--batches 50] [--events 500]
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    std::vector<int> ports;
    int clients = 8, batches = 50, events = 500;
    // Arguments are taken as flag and value pairs; an unknown pair is skipped and a last flag
    // without a value is not read.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--ports") {
            std::stringstream ss(value);
            for (std::string p; std::getline(ss, p, ',');) ports.push_back(std::atoi(p.c_str()));
        } else if (flag == "--clients") {
            clients = std::atoi(value.c_str());
        } else if (flag == "--batches") {
            batches = std::atoi(value.c_str());
        } else if (flag == "--events") {
            events = std::atoi(value.c_str());
        }
    }
    // atoi gives 0 for text that is no number, so such a count ends here too.
    if (ports.empty() || clients < 1 || batches < 1 || events < 1) {
        std::fprintf(stderr, "usage: collector_load --ports P1,P2 [--clients N] [--batches N] [--events N]\n");
        return 2;
    }
    // All client threads add to these totals, hence the atomics.
    std::atomic<long> stored{0}, failed{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(clients));
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            // Room for the 36 characters of a UUID and the closing null. The client number fills
            // the last twelve digits, which keeps the installs distinct.
            char install[37];
            std::snprintf(install, sizeof install, "00000000-0000-4000-8000-%012d", c);
            for (int b = 0; b < batches; ++b) {
                std::string body;
                // One JSON object a line. seq runs on across a client's batches: with 500 events,
                // batch 0 holds 1 to 500 and batch 1 starts at 501. Another run with the same
                // flags repeats the same install and seq pairs.
                for (int e = 0; e < events; ++e)
                    body += nlohmann::json{{"install", install},
                                           {"seq", b * events + e + 1},
                                           {"time", 12.5},
                                           {"name", "LevelStart"},
                                           {"params", {{"LevelNo", e % 30}, {"SeriesNumber", 1}}},
                                           {"dropped", 0}}
                                .dump() +
                            "\n";
                // Adding c staggers the start: with two ports, client 0 begins at the first and
                // client 1 at the second, then each alternates.
                httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(c + b) % ports.size()]);
                client.set_read_timeout(60, 0);
                const auto r = client.Post("/events", body, "application/jsonl");
                // The result is empty when no response came, so it is tested before the status. A
                // failed batch is counted and not sent again.
                if (r && r->status == 200)
                    stored += nlohmann::json::parse(r->body)["stored"].get<long>();
                else
                    ++failed;
            }
        });
    // The threads hold references to locals of main, and the totals are final only after the
    // joins.
    for (auto& t : threads) t.join();
    // The time also covers building the JSON bodies and connecting.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu collector(s), %d clients: %ld events stored in %.2f s: %.0f events/s (%ld batches failed)\n",
                ports.size(), clients, stored.load(), seconds, static_cast<double>(stored.load()) / seconds,
                failed.load());
    return failed.load() == 0 ? 0 : 1;
}
