#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "menu/EasyUIAnimate.h"
#include "platform/core.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "support/test_log.h"

namespace cb::test {
namespace {

constexpr std::int64_t kFrameUs = 20000;  // 50 frames a second

constexpr const char* kMoveMissing =
    "<color=red>Missing Reference:</color><color=black> You have selected disable object OnComplete but not "
    "assigned a gameObject in <b>Animate in XY Axis</b>. Assign a gameObject.</color>";
constexpr const char* kScaleMissing =
    "<color=red>Missing Reference:</color> You have selected disable object OnComplete but not assigned a "
    "gameObject in <b>Animate Scale</b>. Assign a gameObject.";

struct UiAnimate : ::testing::Test {
    TestLog log;
    World world{Services{.log = &log}};

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step_frame(kFrameUs);
    }
    // An element with a layout rectangle and an image, its animation set up by `configure`
    // while it is inactive, then enabled.
    EasyUIAnimate& element(const std::string& name, const std::function<void(EasyUIAnimate&)>& configure,
                           bool with_text = false) {
        Object& o = world.create(name);
        o.set_active(false);
        o.add<LayoutRect>();
        o.add<Image>();
        if (with_text) o.add<Text>();
        auto& a = o.add<EasyUIAnimate>();
        configure(a);
        o.set_active(true);
        return a;
    }
    int lines(const std::string& text) const {
        return static_cast<int>(
            std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& l) { return l.text == text; }));
    }
};

TEST_F(UiAnimate, ElementsAtTheDefaultsStayPutAndAMoveSlidesLinearlyInHalfASecondOfRealTime) {
    world.set_time_scale(0);  // paused: the move runs in real time all the same
    auto& still = element("still", [](EasyUIAnimate&) {});
    auto& a = element("slide", [](EasyUIAnimate& e) {
        e.Move = true;
        e.MoveEndX = 100;
    });
    LayoutRect& rect = *a._thisRect;
    EXPECT_EQ(rect.anchored_position, (Vec2{0, 0}));
    frames(4);  // under way
    const float start = rect.anchored_position.x;
    EXPECT_GT(start, 0);
    frames(10);  // 0.2 s of 0.5 s: 40 further, at an even pace
    EXPECT_NEAR(rect.anchored_position.x - start, 40, 0.5f);
    frames(20);
    EXPECT_EQ(rect.anchored_position, (Vec2{100, 0}));
    frames(50);
    EXPECT_EQ(rect.anchored_position, (Vec2{100, 0}));  // no repeat

    // Nothing is asked of the other element: it neither moves, scales nor fades.
    EXPECT_EQ(still._thisRect->anchored_position, (Vec2{0, 0}));
    EXPECT_EQ(still.object().local_scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(still._image->color, Color::white());
    EXPECT_EQ(log.lines.size(), 0u);
}

TEST_F(UiAnimate, EnablingTakesTheElementsParts) {
    auto& a = element(
        "panel", [](EasyUIAnimate&) {}, true);
    EXPECT_TRUE(a._thisRect);
    EXPECT_TRUE(a.isImage);
    EXPECT_TRUE(a.isText);
    EXPECT_FALSE(a.isRawImage);
    EXPECT_EQ(a._image.get(), a.object().get<Image>());
}

TEST_F(UiAnimate, AScaleInGrowsFromZeroToOneInHalfASecondOfRealTime) {
    world.set_time_scale(0);  // paused: the tween runs in real time all the same
    auto& a = element("badge", [](EasyUIAnimate& e) { e.Scale = true; });
    Object& o = a.object();
    EXPECT_EQ(o.local_scale(), (Vec3{0, 0, 0}));
    frames(8);
    const float early = o.local_scale().x;
    frames(10);
    const float later = o.local_scale().x;
    EXPECT_NEAR(later - early, 10.0f / 25, 1e-3);  // linear: 0.2 s of 0.5 s is 0.4
    EXPECT_NEAR(early, 6.0f / 25, 1.5f / 25);
    frames(9);  // 0.5 s after the tween began, plus the frames its start waits
    EXPECT_EQ(o.local_scale(), (Vec3{1, 1, 1}));
    frames(50);
    EXPECT_EQ(o.local_scale(), (Vec3{1, 1, 1}));  // no repeat
}

TEST_F(UiAnimate, PoppingPulsesEndlesslyWithoutRepeating) {
    auto& a = element("pulse", [](EasyUIAnimate& e) {
        e.Scale = true;
        e.PopingEffect = true;
        e.StartScale = 1;
        e.EndScale = 1.2f;
        e.ScaleTime = 0.6f;
        e.ScaleStartInEnable = false;  // one pulse chain, from the first start
    });
    Object& o = a.object();
    // Find the start of a pulse, then follow one: up to 1.2 in 0.3 s, back to 1 in 0.3 s.
    frames(2);
    std::vector<float> pulse;
    for (int i = 0; i < 32; ++i) {
        frames(1);
        pulse.push_back(o.local_scale().x);
    }
    // Frame 1: the first step up (linear, 15 steps of 0.2/15).
    EXPECT_NEAR(pulse[0], 1 + 0.2f / 15, 1e-4);
    EXPECT_NEAR(pulse[6], 1 + 0.2f * 7 / 15, 1e-4);
    EXPECT_NEAR(pulse[14], 1.2f, 1e-5);
    // The way down uses the service's default ease (out_quad): three quarters down half way.
    EXPECT_NEAR(pulse[15 + 7], 1.2f - 0.2f * ease_fraction(kDefaultEase, 8.0f / 15), 1e-4);
    EXPECT_NEAR(pulse[29], 1.0f, 1e-5);
    // Still pulsing long after, though ScaleRepeating is off.
    float low = 2;
    float high = 0;
    frames(500);
    for (int i = 0; i < 40; ++i) {
        frames(1);
        low = std::min(low, o.local_scale().x);
        high = std::max(high, o.local_scale().x);
    }
    EXPECT_NEAR(high, 1.2f, 1e-3);
    EXPECT_NEAR(low, 1.0f, 1e-3);
    EXPECT_EQ(lines(kScaleMissing), 0);
}

TEST_F(UiAnimate, AColourFadeWaitsASecondThenFadesInToOpaqueWhite) {
    auto& a = element("title", [](EasyUIAnimate& e) { e.DoColorTween = true; });
    Image& image = *a._image;
    EXPECT_EQ(image.color, (Color{1, 1, 1, 0}));
    frames(45);  // 0.9 s: still waiting
    EXPECT_EQ(image.color.a, 0);
    frames(30);  // 1.5 s: half way through the fade
    EXPECT_NEAR(image.color.a, 0.5f, 0.05f);
    EXPECT_EQ(image.color.r, 1);
    frames(30);  // 2.1 s
    EXPECT_EQ(image.color, (Color{1, 1, 1, 1}));
    frames(100);
    EXPECT_EQ(image.color, (Color{1, 1, 1, 1}));
}

TEST_F(UiAnimate, ABoomerangFadeLoopsWithoutRepeatingSet) {
    auto& a = element("glow", [](EasyUIAnimate& e) {
        e.DoColorTween = true;
        e.BoomerangColor = true;
        e.ScaleStartInEnable = false;
    });
    Image& image = *a._image;
    // One cycle: 1 s delay, 1 s in, 1 s back, then over again.
    auto extremes = [&](int n) {
        float low = 2;
        float high = -1;
        for (int i = 0; i < n; ++i) {
            frames(1);
            low = std::min(low, image.color.a);
            high = std::max(high, image.color.a);
        }
        return std::pair{low, high};
    };
    const auto first = extremes(105);  // through the first fade in
    EXPECT_EQ(first.second, 1);
    const auto back = extremes(52);  // the way back
    EXPECT_EQ(back.first, 0);
    for (int cycle = 0; cycle < 3; ++cycle) {
        const auto again = extremes(157);
        EXPECT_EQ(again.second, 1) << cycle;
        EXPECT_EQ(again.first, 0) << cycle;
    }
}

TEST_F(UiAnimate, ColourRepeatingStartsOverFromTheStartColour) {
    auto& a = element("blink", [](EasyUIAnimate& e) {
        e.DoColorTween = true;
        e.ColorRepeating = true;
        e.DoColorDelay = 0.2f;
        e.DoColorTime = 0.2f;
        e.ScaleStartInEnable = false;
    });
    Image& image = *a._image;
    int restarts = 0;
    float previous = image.color.a;
    for (int i = 0; i < 200; ++i) {
        frames(1);
        // A completed fade starts over at once, from the start colour, in the same frame.
        if (previous > 0 && image.color.a == 0) ++restarts;
        previous = image.color.a;
    }
    EXPECT_GE(restarts, 8);  // every 0.4 s and a frame or two
}

// An element with an image and a text fades both as one: each loop restarts every graphic once,
// so the number of running tweens stays at one a graphic however long it loops.
TEST_F(UiAnimate, ALoopingFadeOfTwoGraphicsRunsOneChain) {
    struct Case {
        const char* name;
        bool boomerang;
        bool repeating;
    };
    for (const Case c : {Case{"boomerang", true, false}, Case{"repeat", false, true}}) {
        log.lines.clear();
        auto& a = element(
            c.name,
            [&](EasyUIAnimate& e) {
                e.DoColorTween = true;
                e.BoomerangColor = c.boomerang;
                e.ColorRepeating = c.repeating;
                e.DoColorDelay = 0;
                e.DoColorTime = 0.1f;
                e.ColorDisableObjectOnComplete = true;  // no object: one warning per completed fade
                e.ScaleStartInEnable = false;
            },
            true);
        std::size_t most = 0;
        for (int i = 0; i < 100; ++i) {  // 2 s
            frames(1);
            most = std::max(most, tweens(world).running_count());
            ASSERT_EQ(a._image->color, a._text->color) << c.name << ": the two graphics fade together";
        }
        EXPECT_LE(most, 2u) << c.name;
        EXPECT_GE(most, 1u) << c.name;
        // A fade to the end colour every 0.1 s (repeat) or every 0.2 s (boomerang), a frame or so
        // between runs: one completion each, not one per graphic.
        const auto completions = log.count(LogLevel::warning);
        EXPECT_GE(completions, c.boomerang ? 7u : 14u) << c.name;
        EXPECT_LE(completions, c.boomerang ? 10u : 20u) << c.name;
        a.object().set_active(false);
    }
}

TEST_F(UiAnimate, TheMoveMessageIsLoggedAfterEveryRunAndTheMoveRepeats) {
    auto& a = element("banner", [](EasyUIAnimate& e) {
        e.Move = true;
        e.MoveStartOnEnable = false;  // one chain, from the first start
        e.MoveEndX = 100;
        e.MoveTime = 0.2f;
        e.MoveRepeating = true;
        e.MoveDisableObjectOnComplete = true;
    });
    LayoutRect& rect = *a._thisRect;
    int runs = 0;
    float previous = rect.anchored_position.x;
    for (int i = 0; i < 230; ++i) {
        frames(1);
        // A completed run starts over at once from the start position, in the same frame.
        if (previous > 0 && rect.anchored_position.x == 0) ++runs;
        previous = rect.anchored_position.x;
        ASSERT_EQ(lines(kMoveMissing), runs) << i;
    }
    EXPECT_GE(runs, 19);  // a run every 0.2 s and a frame
    EXPECT_EQ(log.count(LogLevel::info), lines(kMoveMissing));
}

TEST_F(UiAnimate, AMoveDeactivatesItsObjectAfterEachRun) {
    Object& target = world.create("arrow");
    auto& a = element("hint", [&](EasyUIAnimate& e) {
        e.Move = true;
        e.MoveStartX = -50;
        e.MoveEndX = 50;
        e.MoveEndY = 20;
        e.MoveTime = 0.2f;
        e.MoveDisableObjectOnComplete = true;
        e.MoveDisableObject = &target;
    });
    EXPECT_EQ(a._thisRect->anchored_position, (Vec2{-50, 0}));
    frames(15);
    EXPECT_EQ(a._thisRect->anchored_position, (Vec2{50, 20}));
    EXPECT_FALSE(target.active_self());
    EXPECT_EQ(log.lines.size(), 0u);
}

TEST_F(UiAnimate, TheScaleAndColourMessagesNameTheirSection) {
    element("both", [](EasyUIAnimate& e) {
        e.Scale = true;
        e.ScaleDisableObjectOnComplete = true;
        e.DoColorTween = true;
        e.DoColorDelay = 0;
        e.DoColorTime = 0.1f;
        e.ColorDisableObjectOnComplete = true;
        e.ScaleStartInEnable = false;
    });
    frames(60);
    EXPECT_EQ(lines(kScaleMissing), 1);
    ASSERT_EQ(log.count(LogLevel::warning), 1);
    const std::string colour = std::find_if(log.lines.begin(), log.lines.end(), [](const auto& l) {
                                   return l.level == LogLevel::warning;
                               })->text;
    EXPECT_EQ(colour.find("<color=red>Missing Reference:</color>"), 0u);
    EXPECT_NE(colour.find("<b>Animate Color</b>"), std::string::npos);
}

TEST_F(UiAnimate, AMoveDelayDoesNotRunOutWhileTheGameIsPaused) {
    world.set_time_scale(0);
    auto& a = element("slide", [](EasyUIAnimate& e) {
        e.Move = true;
        e.MoveStartOnEnable = false;
        e.MoveDelay = 0.5f;
        e.MoveEndX = 100;
        e.MoveTime = 0.2f;
    });
    frames(150);
    EXPECT_EQ(a._thisRect->anchored_position.x, 0);
    world.set_time_scale(1);
    frames(24);
    EXPECT_EQ(a._thisRect->anchored_position.x, 0);  // the delay runs in game time
    frames(15);
    EXPECT_EQ(a._thisRect->anchored_position.x, 100);
}

TEST_F(UiAnimate, WithScaleStartInEnableOffReEnablingRestartsNeitherScaleNorColour) {
    auto& a = element("card", [](EasyUIAnimate& e) {
        e.Scale = true;
        e.ScaleTime = 1;
        e.DoColorTween = true;
        e.DoColorDelay = 0;
        e.DoColorTime = 1;
        e.ScaleStartInEnable = false;
    });
    Object& o = a.object();
    frames(20);  // the first start played both
    const float scale = o.local_scale().x;
    const float alpha = a._image->color.a;
    EXPECT_GT(scale, 0.2f);
    EXPECT_GT(alpha, 0.2f);
    o.set_active(false);
    o.set_active(true);
    frames(100);
    EXPECT_EQ(o.local_scale().x, scale);
    EXPECT_EQ(a._image->color.a, alpha);
}

TEST_F(UiAnimate, ReEnablingWithTheDefaultsStartsTheScaleAgain) {
    auto& a = element("card", [](EasyUIAnimate& e) { e.Scale = true; });
    Object& o = a.object();
    frames(40);
    ASSERT_EQ(o.local_scale().x, 1);
    o.set_active(false);
    o.set_active(true);
    EXPECT_EQ(o.local_scale().x, 0);
    frames(40);
    EXPECT_EQ(o.local_scale().x, 1);
}

TEST_F(UiAnimate, DisablingOneElementFreezesEveryTween) {
    Object& marker = world.create("marker");
    auto& a = element("a", [](EasyUIAnimate& e) {
        e.Scale = true;
        e.ScaleTime = 2;
    });
    auto& b = element("b", [&](EasyUIAnimate& e) {
        e.Scale = true;
        e.ScaleTime = 2;
        e.ScaleRepeating = true;
        e.ScaleDisableObjectOnComplete = true;
        e.ScaleDisableObject = &marker;
    });
    auto& c = element("c", [](EasyUIAnimate& e) {
        e.Scale = true;
        e.ScaleTime = 0.5f;
        e.ScaleDelay = 1;  // still waiting when the others freeze
    });
    frames(25);
    const float b_scale = b.object().local_scale().x;
    EXPECT_GT(b_scale, 0.1f);
    a.object().set_active(false);
    frames(200);
    EXPECT_EQ(b.object().local_scale().x, b_scale);  // frozen mid-way: no completion, no repeat
    EXPECT_TRUE(marker.active_self());
    EXPECT_EQ(c.object().local_scale().x, 1);  // started its tween when its delay ended
}

}  // namespace
}  // namespace cb::test
