// Frames drawn offscreen for tests: one window per test program (SDL's offscreen driver, EGL
// without a display server, unless SDL_VIDEODRIVER names another), a bare world on a manual clock,
// small builders for the objects a test draws, and pixel probes.
//
// A window that cannot be opened fails every test that needs it, with SDL's reason: a machine
// without a usable GL must not pass these tests by skipping them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/render.h"
#include "platform/ui.h"
#include "runtime/interface/layout.h"
#include "runtime/render/screen.h"
#include "runtime/render/window.h"
#include "support/test_log.h"

namespace cb::test {

// Sets the drivers before SDL starts: offscreen video, a sound device that plays nothing.
inline void use_headless_drivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// The one test window, opened on first use.
class TestWindow {
public:
    static render::Window* get() {
        TestWindow& w = instance();
        return w.window_.get();
    }
    static const std::string& error() { return instance().error_; }

private:
    TestWindow() {
        use_headless_drivers();
        try {
            window_ = std::make_unique<render::Window>(
                render::WindowOptions{.width = 1280, .height = 720, .resizable = false, .vsync = false});
        } catch (const render::WindowError& e) {
            error_ = e.what();
        }
    }
    static TestWindow& instance() {
        static TestWindow w;
        return w;
    }
    std::unique_ptr<render::Window> window_;
    std::string error_;
};

struct RenderFixture : ::testing::Test {
    TestLog log;
    World world{Services{.log = &log}};
    render::Window* window = nullptr;
    std::unique_ptr<render::Screen> screen;

    void SetUp() override {
        window = TestWindow::get();
        ASSERT_NE(window, nullptr) << "no GL window can be opened here: " << TestWindow::error();
        screen = std::make_unique<render::Screen>(*window, log);
    }

    // Steps the world one frame and draws it. With CITYBUS_RENDER_TEST_DUMP naming a folder,
    // every frame is also written there as a PNG named after the test, for a look by eye.
    render::Pixels frame() {
        world.step_frame(16667);
        last_report = screen->draw(world);
        render::Pixels p = window->read_pixels();
        if (const char* dir = std::getenv("CITYBUS_RENDER_TEST_DUMP")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name =
                std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(dumped_++) + ".png";
            std::replace(name.begin(), name.end(), '/', '_');
            std::string error;
            if (!render::save_png(p, std::filesystem::path(dir) / name, error)) ADD_FAILURE() << error;
        }
        return p;
    }
    int dumped_ = 0;
    render::FrameReport last_report;

    [[nodiscard]] render::Canvas canvas() const { return screen->canvas(); }
};

// --- builders ----------------------------------------------------------------------------------

// A camera at `position` looking at `target`.
inline Camera& add_camera(World& w, const std::string& name, Vec3 position, Vec3 target, int depth = 0) {
    Object& o = w.create(name);
    o.set_position(position);
    o.set_rotation(Quat::look_rotation(target - position));
    Camera& c = o.add<Camera>();
    c.depth = depth;
    return c;
}

inline MeshRenderer& add_mesh(World& w, const std::string& name, MeshShape shape, Vec3 position, Vec3 size, Color color,
                              Object* parent = nullptr) {
    Object& o = w.create(name, parent);
    o.set_position(position);
    MeshRenderer& m = o.add<MeshRenderer>();
    m.shape = shape;
    m.size = size;
    m.material.color = color;
    return m;
}

inline Object& add_ui(World& w, const std::string& name, Object* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    Object& o = w.create(name, parent);
    LayoutRect& r = o.add<LayoutRect>();
    r.anchor = anchor;
    r.anchored_position = position;
    r.size = size;
    return o;
}

inline Image& add_image(World& w, const std::string& name, Object* parent, Vec2 anchor, Vec2 position, Vec2 size,
                        Color color) {
    Image& i = add_ui(w, name, parent, anchor, position, size).add<Image>();
    i.color = color;
    return i;
}

// --- probes ------------------------------------------------------------------------------------

inline bool near(Color a, Color b, float tolerance = 0.08f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline Color pixel(const render::Pixels& p, Vec2 at) {
    return p.at(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
}

// Red clearly above green and blue, and so on, however brightly lit (the sky is none of them).
inline bool reddish(Color c) { return c.r > 0.1f && c.r > c.g * 2 && c.r > c.b * 2; }
inline bool greenish(Color c) { return c.g > 0.1f && c.g > c.r * 1.6f && c.g > c.b * 1.6f; }
inline bool bluish(Color c) { return c.b > 0.1f && c.b > c.r * 1.6f && c.b > c.g * 1.3f; }

// The share of the pixels in `r` (window pixels) that pass `test`.
template <class Test>
float share(const render::Pixels& p, const render::ScreenRect& r, Test test) {
    int hits = 0, total = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
            ++total;
            hits += test(p.at(x, y)) ? 1 : 0;
        }
    return total ? static_cast<float>(hits) / static_cast<float>(total) : 0.0f;
}

// How many different colours the picture holds (quantised to 5 bits a channel).
inline std::size_t colour_count(const render::Pixels& p) {
    std::set<unsigned> seen;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        seen.insert((p.rgba[i] >> 3u) << 10u | (p.rgba[i + 1] >> 3u) << 5u | (p.rgba[i + 2] >> 3u));
    return seen.size();
}

}  // namespace cb::test

namespace cb::test {

// Counts the calls of its published operation "Hit", as a button binding would make them.
class HitCounter : public Component {
    CB_COMPONENT(HitCounter)
public:
    int hits = 0;
    void Hit() { ++hits; }
    [[nodiscard]] const OperationTable& operations() const override {
        static const OperationTable table{op("Hit", &HitCounter::Hit)};
        return table;
    }
};

}  // namespace cb::test
