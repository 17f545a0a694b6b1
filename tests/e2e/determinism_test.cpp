// A headless run depends on its script and seed alone: the same script and seed print the same
// bytes, physics, traffic, the autopilot and the random mission included; another seed draws
// another random mission.
#include <gtest/gtest.h>

#include "sim_run.h"

namespace e2e {
namespace {

// A random mission (level 3 and on) from its first frames to the bus at the pick-up point.
SimResult random_mission(const Sim& sim, const std::string& seed) {
    EXPECT_EQ(sim.run_tool("prefs", {"set", "Level", "3"}).exit_code, 0);
    return sim.run("frames 2\ndump\ndrive-to pickup\nwait 2\n", {"--scene", "Scene_01", "--seed", seed});
}

TEST(Determinism, TheSameScriptAndSeedPrintTheSameBytesAndAnotherSeedAnotherMission) {
    const Sim first, second, other;
    const SimResult a = random_mission(first, "1");
    const SimResult b = random_mission(second, "1");
    ASSERT_EQ(a.exit_code, 0) << a.dump();
    ASSERT_FALSE(a.bytes.empty());
    EXPECT_EQ(a.bytes, b.bytes);

    const SimResult c = random_mission(other, "2");
    ASSERT_EQ(c.exit_code, 0) << c.dump();
    const json start_a = a.of_type("state").front();
    const json start_c = c.of_type("state").front();
    EXPECT_NE(std::make_pair(start_a["bus"]["position"], start_a["texts"]["PassengerCount"]),
              std::make_pair(start_c["bus"]["position"], start_c["texts"]["PassengerCount"]))
        << "the random mission starts the bus elsewhere or asks for another number of passengers";
}

}  // namespace
}  // namespace e2e
