// The mover turns its figure toward the velocity, at its turn speed, and feeds the animator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/character.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

// A sixtieth of a second in microseconds, rounded up from 16666.67.
constexpr std::int64_t kFrameUs = 16667;

// Calls the mover once a frame, as a walker driven by a navigation agent does.
class Walk : public Component {
    CB_COMPONENT(Walk)
public:
    Vec3 velocity{};
    bool crouch = false;

protected:
    // Repeats the stored velocity every frame, so a test sets it once and then steps frames.
    void on_frame() override { object().get<CharacterMover>()->Move(velocity, crouch, false); }
};

struct MoverFixture : ::testing::Test {
    TestLog log;
    // Members initialise in declaration order: the world has to come before the references to what
    // it creates.
    World world{Services{.log = &log}};
    Object& figure = world.create("Passenger");
    Object& model = world.create("Model", &figure);
    // The animator sits on the child model, not on the figure, and the fixture does not hand it to
    // the mover, which has to find it below its own object.
    Animator& animator = model.add<Animator>();
    CharacterMover& mover = figure.add<CharacterMover>();
    Walk& walk = figure.add<Walk>();

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step_frame(kFrameUs);
    }
    [[nodiscard]] float yaw() const {
        const Vec3 f = figure.forward();
        // Yaw is 0 along +z and 90 along +x. Straight behind can come out as 180 or -180, which is
        // why the tests compare its absolute value.
        return std::atan2(f.x, f.z) * kRadToDeg;
    }
};

struct Heading {
    const char* what;
    Vec3 velocity;
    // The angle to the velocity as a share of 90 degrees, limited to -1 to 1, and taken before the
    // frame's rotation. For (-0.5, 0, 1.5) the angle is -18.43 degrees, giving -0.2048;
    // behind_right is 135 degrees off and is cut from 1.5 to 1.
    float first_turn;  // the turn amount on the first frame
};

class Turning : public MoverFixture, public ::testing::WithParamInterface<Heading> {};

TEST_P(Turning, TheFigureTurnsToTheVelocityAndWalksOnceFacingIt) {
    const Heading h = GetParam();
    walk.velocity = h.velocity;
    frames(1);
    EXPECT_NEAR(mover.turn_amount(), h.first_turn, 1e-3f);
    EXPECT_FLOAT_EQ(animator.get_float("Turn"), mover.turn_amount());
    EXPECT_FLOAT_EQ(animator.get_float("Forward"), mover.forward_amount());
    // About a second more, time enough for the widest case, 135 degrees, to finish turning.
    frames(60);
    const Vec3 want = h.velocity.normalized();
    EXPECT_GT(dot(figure.forward(), want), 0.9999f);
    EXPECT_NEAR(mover.turn_amount(), 0, 1e-3f);
    EXPECT_NEAR(mover.forward_amount(), h.velocity.length() / mover.walkSpeed, 1e-3f);
    EXPECT_FLOAT_EQ(animator.get_float("Forward"), mover.forward_amount());
    EXPECT_FLOAT_EQ(animator.get_float("Turn"), 0);
    EXPECT_TRUE(animator.get_bool("OnGround"));
    EXPECT_EQ(figure.position(), Vec3::zero()) << "the agent moves the figure, not the mover";
}

INSTANTIATE_TEST_SUITE_P(Cases, Turning,
                         ::testing::Values(Heading{"ahead", {0, 0, 1.5f}, 0}, Heading{"right", {0.75f, 0, 0}, 1},
                                           Heading{"left", {-1.5f, 0, 0}, -1},
                                           Heading{"slightly_left", {-0.5f, 0, 1.5f}, -0.20483f},
                                           Heading{"behind_right", {1, 0, -1}, 1}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(MoverFixture, ATurnIsNoFasterThanTheTurnSpeed) {
    mover.turnSpeed = 180;
    walk.velocity = {0, 0, -1};  // straight behind
    frames(1);
    EXPECT_NEAR(std::abs(yaw()), 3.0f, 0.01f);  // 180 degrees/s for a sixtieth of a second
    EXPECT_NEAR(mover.forward_amount(), 0, 1e-6f) << "no walking while facing away";
    // Thirty frames in all make half a second, and 180 degrees/s x 0.5 s = 90 degrees.
    frames(29);
    EXPECT_NEAR(std::abs(yaw()), 90.0f, 0.1f);
}

TEST_F(MoverFixture, StandingStillKeepsTheHeadingAndStopsTheWalk) {
    figure.set_rotation(Quat::euler(0, 30, 0));
    walk.velocity = {0, 0, 1};
    frames(1);
    walk.velocity = {};
    walk.crouch = true;
    // Taken after a frame of turning toward +z from 30 degrees. A zero velocity gives no direction
    // to turn to, so the rotation must stay exactly equal.
    const Quat held = figure.rotation();
    frames(5);
    EXPECT_EQ(figure.rotation(), held);
    EXPECT_EQ(animator.get_float("Forward"), 0);
    EXPECT_EQ(animator.get_float("Turn"), 0);
    EXPECT_TRUE(animator.get_bool("Crouch"));
}

TEST_F(MoverFixture, AFigureWithoutAnAnimatorStillTurnsAndSaysSoOnce) {
    world.destroy(animator);
    frames(1);
    // The mover keeps a pointer to its animator, so the test clears it once the component has been
    // destroyed.
    mover.animator = nullptr;
    walk.velocity = {1, 0, 0};
    frames(60);
    EXPECT_GT(dot(figure.forward(), Vec3::right()), 0.9999f);
    // Sixty frames of walking without an animator still add up to a single warning.
    EXPECT_EQ(log.count(LogLevel::warning), 1);
    EXPECT_TRUE(log.contains("Passenger (object): the walking figure has no Animator"));
}

}  // namespace
}  // namespace cb::test
