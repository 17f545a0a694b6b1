// The page's input: the browser's events on the canvas and the window, fed to the screen
// (render/screen.h) and the world's input between frames, as the desktop's window events are.
//   touches: every finger its own pointer; the mouse's left button the pointer;
//   keys: the same keys as the desktop (arrows and WASD drive, Escape or Backspace is the back
//     key, P paints), the arrows also tilt where there is no orientation sensor;
//   the browser's back gesture or button: the back key (the page keeps one history entry of its
//     own to catch it);
//   tilt: the device's motion sensor, once it has sent a reading (a browser that asks for
//     permission asks on the first touch, index.html), else the arrow keys.
#pragma once

namespace citybus::web {

class Page;

void install_page_input(Page& page);
// Called once a frame, after the world's frame: lets go of the back key pressed by the
// browser's back gesture.
void end_of_frame_input(Page& page);

}  // namespace citybus::web
