// A bare world on a manual clock, with a log that keeps its lines.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core.h"
#include "support/test_log.h"

namespace cb::test {

constexpr std::int64_t kFrameUs = 16667;  // 60 frames a second

struct CoreFixture : ::testing::Test {
    TestLog log;
    std::vector<std::string> j;  // life-cycle journal; outlives the world's final calls
    World world{Services{.log = &log}};

    void frames(int n, std::int64_t us = kFrameUs) {
        for (int i = 0; i < n; ++i) world.step_frame(us);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 1e6 / kFrameUs))); }
};

// Records the life-cycle calls it receives, in order, into a shared journal.
class Probe : public Component {
    CB_COMPONENT(Probe)
public:
    std::vector<std::string>* journal = nullptr;
    std::string label = "probe";
    int frames = 0;
    int physics_steps = 0;

    void Ping() { note("Ping"); }
    void Take(int n) { note("Take " + std::to_string(n)); }
    void Pressed(Object* sender) { note(std::string("Pressed ") + (sender ? sender->name() : "none")); }
    [[nodiscard]] const OperationTable& operations() const override {
        static const OperationTable table{op("Ping", &Probe::Ping), op("Take", &Probe::Take),
                                          op("Pressed", &Probe::Pressed)};
        return table;
    }

protected:
    void on_wake() override { note("wake"); }
    void on_enable() override { note("enable"); }
    void on_start() override { note("start"); }
    void on_frame() override {
        if (frames++ == 0) note("first frame");
    }
    void on_physics_step() override { physics_steps++; }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }

private:
    void note(const std::string& what) {
        if (journal) journal->push_back(label + ": " + what);
    }
};

}  // namespace cb::test
