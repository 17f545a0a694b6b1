// Compiles and links one GL program from shader bodies, with the target's version line
// (gl.h) and `defines` put in front of each. A shader the GL refuses is a std::runtime_error
// carrying the GL's own words and `what` names the program in it.
#pragma once

#include <string>

namespace cb::render {

[[nodiscard]] unsigned link_program(const char* what, const std::string& defines, const char* vertex,
                                    const char* fragment);

}  // namespace cb::render
