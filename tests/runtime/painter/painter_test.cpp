/*
 * Paints strokes with MeshPainter and checks where the copies land, how they are turned and
 * scaled, and when none are placed. The painter scatters spots within its brush and casts rays to
 * find the ground under them; TestGround answers those rays and counts them. The fixture supplies
 * a world, two template objects and one set of brush settings, which single tests override. A last
 * test builds its own worlds to compare strokes by seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core.h"
#include "platform/painter.h"
#include "support/test_log.h"
#include "support/testing/physics.h"
#include "test_ground.h"

namespace cb::test {
namespace {

struct PainterFixture : ::testing::Test {
    TestLog log;
    World world{Services{.log = &log}};
    // Level ground reaching 100 to each side, far beyond the brush radius of 10, so no spot near
    // the origin misses it.
    TestGround ground{{0, 0, 0}, {0, 1, 0}, 100};
    UsePhysics on_ground{world, ground};
    Object& brush = world.create("brush");
    MeshPainter& painter = brush.add<MeshPainter>();
    Object& rock = world.create("rock");
    Object& bush = world.create("bush");

    PainterFixture() {
        rock.set_local_scale({2, 2, 2});
        rock.set_active(false);  // templates stay out of the scene
        bush.set_active(false);
        // The empty reference in the middle stays in the list, so meshes() reports 3, but it must
        // never be picked for a copy.
        painter.set_meshes({Ref<Object>(&rock), Ref<Object>(), Ref<Object>(&bush)});
        painter.set_brush_radius(10);
        painter.set_amount(7);
        painter.set_stroke_delay(0.2f);
        painter.set_random_scale(0.4f, 1.4f, 0.5f, 1.5f);
        painter.set_random_rotation(100);
        painter.set_mesh_offset(1.5f);
        painter.set_scattering(75);
    }
    // Fills in just the point and normal of a hit, which is what these tests give the painter as
    // the centre of a stroke.
    static RayHit hit_at(Vec3 point, Vec3 normal = Vec3::up()) {
        RayHit h;
        h.point = point;
        h.normal = normal;
        return h;
    }
};

TEST_F(PainterFixture, SettingsReadBack) {
    EXPECT_EQ(painter.amount(), 7);
    EXPECT_FLOAT_EQ(painter.stroke_delay(), 0.2f);
    EXPECT_FLOAT_EQ(painter.brush_radius(), 10);
    EXPECT_FLOAT_EQ(painter.random_scale().min_width, 0.4f);
    EXPECT_FLOAT_EQ(painter.random_scale().max_width, 1.4f);
    EXPECT_FLOAT_EQ(painter.random_scale().min_height, 0.5f);
    EXPECT_FLOAT_EQ(painter.random_scale().max_height, 1.5f);
    EXPECT_FLOAT_EQ(painter.random_rotation(), 100);
    EXPECT_FLOAT_EQ(painter.mesh_offset(), 1.5f);
    EXPECT_FLOAT_EQ(painter.scattering(), 75);
    EXPECT_EQ(painter.meshes().size(), 3u);
}

TEST_F(PainterFixture, AStrokePlacesAmountCopiesOnTheGroundWithinTheBrush) {
    const Vec3 centre{5, 0, -3};
    const auto placed = painter.paint_multiple(hit_at(centre));
    ASSERT_EQ(placed.size(), 7u);
    std::set<std::string> kinds;
    for (Object* o : placed) {
        kinds.insert(o->name());
        // The templates are inactive, so a copy has to be switched on when it is placed.
        EXPECT_TRUE(o->active_in_hierarchy());
        EXPECT_EQ(o->parent(), nullptr);
        const Vec3 p = o->position();
        EXPECT_NEAR(p.y, 1.5f, 1e-4);  // lifted off the ground along its normal
        // Measured in the ground plane only; the height differs by the mesh offset and would
        // distort the distance.
        const float across = std::hypot(p.x - centre.x, p.z - centre.z);
        EXPECT_LE(across, 10 * 0.75f + 1e-3f);  // scattering keeps them within 75% of the radius
        // Upright on level ground: only a turn about the vertical.
        EXPECT_NEAR((o->rotation() * Vec3::up()).y, 1, 1e-4);
        // The random scale multiplies the template's own: a rock of scale 2 may be 0.8 to 2.8 wide
        // and 1 to 3 high, a bush 0.4 to 1.4 wide and 0.5 to 1.5 high.
        const float base = o->name() == "rock" ? 2.0f : 1.0f;
        const Vec3 s = o->local_scale();
        // Width and depth share one random factor, so they are equal to the bit.
        EXPECT_EQ(s.x, s.z);
        EXPECT_GE(s.x, 0.4f * base - 1e-4f);
        EXPECT_LE(s.x, 1.4f * base + 1e-4f);
        EXPECT_GE(s.y, 0.5f * base - 1e-4f);
        EXPECT_LE(s.y, 1.5f * base + 1e-4f);
    }
    // Either kind may be missing from a stroke by chance, so this checks only that nothing else
    // appears.
    for (const std::string& k : kinds) EXPECT_TRUE(k == "rock" || k == "bush") << k;
    // One ray for each copy.
    EXPECT_EQ(ground.casts, 7);
}

TEST_F(PainterFixture, TurnsStayWithinTheRandomRotationAndVary) {
    const auto placed = painter.paint_multiple(hit_at({0, 0, 0}));
    ASSERT_FALSE(placed.empty());
    std::set<int> yaws;
    for (Object* o : placed) {
        const Vec3 f = o->rotation() * Vec3::forward();
        // The heading of the turned forward axis, with 0 along +z, in degrees.
        const float yaw = std::atan2(f.x, f.z) * kRadToDeg;
        EXPECT_LE(std::abs(yaw), 100.0f + 1e-3f);
        yaws.insert(static_cast<int>(std::lround(yaw)));
    }
    // Headings are rounded to whole degrees, so two different entries mean the turns really differ
    // and not just by rounding noise.
    EXPECT_GT(yaws.size(), 1u);
}

TEST_F(PainterFixture, OnTiltedGroundCopiesStandAlongItsNormal) {
    const Vec3 normal = Vec3{1, 1, 0}.normalized();
    TestGround slope{{0, 0, 0}, normal, 100};
    // Takes the place of the fixture's level ground until the end of the test. It is declared
    // after slope, so it is undone before slope is destroyed.
    const UsePhysics on_slope(world, slope);
    const auto placed = painter.paint_multiple(hit_at({0, 0, 0}, normal));
    ASSERT_EQ(placed.size(), 7u);
    for (Object* o : placed) {
        const Vec3 p = o->position();
        // The plane passes through the origin, so this product is the distance from it, which must
        // equal the mesh offset.
        EXPECT_NEAR(dot(p, normal), 1.5f, 1e-3);  // offset along the normal
        EXPECT_NEAR(dot(o->rotation() * Vec3::up(), normal), 1, 1e-4);
    }
}

TEST_F(PainterFixture, SpotsWithoutGroundUnderThemPlaceNothing) {
    TestGround small{{0, 0, 0}, {0, 1, 0}, 1};  // a 2 m square: most spots fall off it
    const UsePhysics on_small(world, small);
    // Lets spots use the full radius of 10, against ground that reaches only 1 to each side.
    painter.set_scattering(100);
    const auto placed = painter.paint_multiple(hit_at({0, 0, 0}));
    EXPECT_LT(placed.size(), 7u);
    for (Object* o : placed) EXPECT_LE(std::abs(o->position().x), 1.0f + 1e-4f);
}

TEST_F(PainterFixture, AnEmptySetOrNoAmountPaintsNothing) {
    painter.set_meshes({Ref<Object>(), Ref<Object>()});
    EXPECT_TRUE(painter.paint_multiple(hit_at({0, 0, 0})).empty());
    painter.set_meshes({Ref<Object>(&rock)});
    painter.set_amount(0);
    EXPECT_TRUE(painter.paint_multiple(hit_at({0, 0, 0})).empty());
    // Both cases have to give up before looking for ground, so not a single ray was cast.
    EXPECT_EQ(ground.casts, 0);
}

TEST(MeshPainter, TheSameSeedPaintsTheSameStroke) {
    TestGround ground{{0, 0, 0}, {0, 1, 0}, 100};
    // Every call builds a new world, so the seed is the only thing that differs between strokes.
    // The ground can be shared because casting changes nothing but its counter.
    auto stroke = [&ground](std::uint64_t seed) {
        TestLog log;
        World w{Services{.log = &log}, WorldSettings{.seed = seed}};
        const UsePhysics on_ground(w, ground);
        Object& rock = w.create("rock");
        Object& bush = w.create("bush");
        auto& p = w.create("brush").add<MeshPainter>();
        p.set_meshes({Ref<Object>(&rock), Ref<Object>(&bush)});
        p.set_amount(7);
        p.set_brush_radius(10);
        p.set_random_scale(0.4f, 1.4f, 0.5f, 1.5f);
        p.set_random_rotation(100);
        p.set_mesh_offset(1.5f);
        p.set_scattering(75);
        RayHit h;
        h.normal = Vec3::up();
        std::vector<std::pair<std::string, Vec3>> out;
        // Names and positions are copied out because the painted objects are gone once this world
        // is destroyed.
        for (Object* o : p.paint_multiple(h)) out.emplace_back(o->name(), o->position());
        return out;
    };
    // Positions are compared exactly, without a tolerance: the same seed must repeat the same
    // picks and spots in the same order.
    EXPECT_EQ(stroke(7), stroke(7));
    EXPECT_NE(stroke(7), stroke(8));
}

}  // namespace
}  // namespace cb::test
