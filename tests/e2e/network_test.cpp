// Network answers in the simulator land at a fixed moment of the simulated clock: a run with the
// same seed and the same answers is the same run, however fast the machine and the server are.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sim_run.h"
#include "support/loopback_server.h"

namespace e2e {
namespace {

TEST(Network, APromotionThatFailsIsTheSameRunEveryTime) {
    cb::test::LoopbackServer server([](httplib::Server& s) {
        s.Get("/promo.png", [](const httplib::Request&, httplib::Response& res) {
            // A slow server: the run must not care.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            res.status = 500;
            res.set_content("down", "text/plain");
        });
    });
    Sim sim;
    const auto settings = sim.file("remote.json", "{\"CrosPromo_0\": \"" + server.url("/promo.png") + "\"}");
    // Each run on a fresh data directory, as a first start.
    auto run = [&](int n) {
        return sim.run("frames 20\ndump\nwait 0.6\ndump\n",
                       {"--scene", "MainMenu", "--remote-settings", settings.string(), "--data-dir",
                        (sim.data_dir() / ("run" + std::to_string(n))).string()});
    };
    const SimResult first = run(0);
    ASSERT_EQ(first.exit_code, 0) << first.dump();
    const auto states = first.of_type("state");
    ASSERT_GE(states.size(), 2u);
    EXPECT_FALSE(has(states[0]["active"], "PromoFallback")) << "not before the answer's moment";
    EXPECT_TRUE(has(states[1]["active"], "PromoFallback")) << "half a second after the request";
    for (int n = 1; n <= 3; ++n) {
        const SimResult again = run(n);
        EXPECT_TRUE(again.lines == first.lines) << "run " << n << ":\n" << again.dump();
    }
}

}  // namespace
}  // namespace e2e
