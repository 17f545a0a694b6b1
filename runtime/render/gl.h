// OpenGL 3.3 core through GLEW. Every file of the renderer that calls GL includes this one.
#pragma once

#include <GL/glew.h>
