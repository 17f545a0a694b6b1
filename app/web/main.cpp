// The browser build's entry point: reads the page's address, starts the game on the page's
// canvas and runs it once a display frame (the browser's requestAnimationFrame), in real time.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/web/page.h"
#include "app/web/page_input.h"
#include "runtime/render/window.h"

// clang-format off
EM_JS(char*, cb_page_query, (), {
    const text = location.search || "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on
// clang-format off
EM_JS(void, cb_page_failed, (const char* text, int no_webgl), { citybusPage.failed(UTF8ToString(text), !!no_webgl); });
// clang-format on

namespace {

// A stall (a tab in the background, a debugger) is not game time.
constexpr std::int64_t kLongestFrameUs = 250'000;

std::unique_ptr<citybus::web::Page> g_page;
double g_last_ms = 0;

void frame() {
    const double now = emscripten_get_now();
    const auto passed = static_cast<std::int64_t>((now - g_last_ms) * 1000.0);
    g_last_ms = now;
    g_page->frame(std::clamp<std::int64_t>(passed, 1, kLongestFrameUs));
    citybus::web::end_of_frame_input(*g_page);
    if (g_page->world().quit_requested()) {
        emscripten_cancel_main_loop();
        EM_ASM({ citybusPage.quit(); });
    }
}

}  // namespace

cb::World* citybus_page_world() { return g_page ? &g_page->world() : nullptr; }
citybus::web::Page* citybus_page() { return g_page.get(); }

int main() {
    char* query = cb_page_query();
    const citybus::web::PageOptions options = citybus::web::parse_query(query);
    std::free(query);
    // The build catches no exceptions (emscripten's default, for size and speed): a throw stops
    // the program, and the page's onAbort shows that with a retry. With exceptions on, the
    // failure is told here instead.
    try {
        g_page = std::make_unique<citybus::web::Page>(options);
    } catch (const cb::render::WindowError& e) {
        cb_page_failed(e.what(), 1);
        return 0;
    } catch (const std::exception& e) {
        cb_page_failed(e.what(), 0);
        return 0;
    }
    citybus::web::install_page_input(*g_page);
    g_last_ms = emscripten_get_now();
    // The page lives on after main returns; the loop runs until the game quits.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
