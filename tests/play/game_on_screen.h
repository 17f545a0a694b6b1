// The game's scenes drawn in the test window: a harness on a desktop (whose ad layer shows
// nothing, so the frames hold only the scenes), the screen, and the models and textures of
// assets/ loaded as the window loads them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/content/asset_dir.h"
#include "runtime/content/model_file.h"
#include "runtime/content/texture_file.h"
#include "runtime/render/render_fixture.h"
#include "runtime/render/screen.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace cb::test {

struct GameOnScreen : ::testing::Test {
    Harness h{HarnessOptions{.platform = DevicePlatform::desktop}};
    World& w = h.world();
    render::Window* window = nullptr;
    std::unique_ptr<render::Screen> screen;
    std::unique_ptr<content::ModelLoader> models;
    std::unique_ptr<content::TextureLoader> textures;

    void SetUp() override {
        citybus::scenes::register_all(w);
        window = TestWindow::get();
        ASSERT_NE(window, nullptr) << "no GL window can be opened here: " << TestWindow::error();
        screen = std::make_unique<render::Screen>(*window, h.log());
        const std::string assets = content::find_assets_dir("");
        models = std::make_unique<content::ModelLoader>(assets + "/models", screen->meshes(), &h.log());
        textures = std::make_unique<content::TextureLoader>(assets + "/textures", screen->textures(), &h.log());
    }

    // Loads what the world's renderers name, then draws one frame into the window.
    render::FrameReport draw_frame() {
        models->load_named(w);
        textures->load_named(w);
        return screen->draw(w);
    }
};

}  // namespace cb::test
