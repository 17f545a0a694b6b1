// Draws the interface widgets of the world's active objects with Dear ImGui's draw lists, in the
// layout's drawing order (runtime/interface/layout.h). Reads the world only.
//
//   Image     its colour (times its material's colour, when it has one) over the rectangle, or the
//             material's picture, or the render target its sprite names (the minimap); a sprite
//             whose name holds "circle" or "round" is drawn as an ellipse. Fill amounts cut it:
//             horizontal from the left, vertical from the bottom, radial clockwise from the top.
//   RawImage  its picture, tinted by its colour; a picture without pixels whose name is a render
//             target's shows that target.
//   Text      centred in its rectangle, wrapped at its width, font size in interface pixels.
//   SteeringWheel, Joystick  drawn over their image as a wheel turned by its angle and as a
//             stick's base with its knob where it is held (control_faces.h).
//   Button    a button without a picture of its own gets a plain face; a button that is not
//             interactable is drawn greyed, the pressed one darker.
#pragma once

#include "platform/core.h"
#include "runtime/interface/layout.h"

struct ImDrawList;
struct ImFont;

namespace cb::render {

class CameraPictures;
class TextureCache;

class InterfacePass {
public:
    InterfacePass(TextureCache& textures, ImFont* font) : textures_(textures), font_(font) {}

    // Draws into `list`; `pressed` is the object the pointer holds down, if any. Pictures of the
    // cameras that draw into a texture come from `pictures` (camera_pictures.h).
    // Returns how many objects drew something.
    int draw(const World& world, const Canvas& canvas, ImDrawList& list, const Object* pressed,
             CameraPictures* pictures = nullptr);

private:
    TextureCache& textures_;
    ImFont* font_;
};

// Draws `text` centred in `rect`, wrapped at its width, `size` window pixels high.
void draw_text_centered(ImDrawList& list, ImFont* font, float size, const ScreenRect& rect, Color color,
                        const std::string& text);

}  // namespace cb::render
