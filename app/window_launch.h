// `citybus play` hands over to the window program, citybus-window, installed beside `citybus`:
// so the simulator and the store tool start without loading SDL, OpenGL, X11, Wayland or the
// sound libraries, which only the window needs.
#pragma once

#include <iosfwd>

namespace citybus::app {

// Replaces this process with the window program beside this one, given the same command line
// ("play" and its options). Returns only when that cannot start: status 1, one line on `err`.
int exec_window(char** argv, std::ostream& err);

}  // namespace citybus::app
