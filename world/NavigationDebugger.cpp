#include "world/NavigationDebugger.h"

void NavigationDebugger::on_start() { linerenderer = object().get<cb::LineRenderer>(); }

void NavigationDebugger::on_frame() {
    const cb::NavAgent* nav = agenttoDebug.get();
    cb::LineRenderer* line = linerenderer.get();
    if (!nav || !line) return;
    // A switched-off agent has no path to show, whatever it planned before.
    if (!nav->active_and_enabled() || !nav->has_path()) {
        line->set_enabled(false);
        return;
    }
    line->set_points(nav->path_corners());
    line->set_enabled(true);
}
