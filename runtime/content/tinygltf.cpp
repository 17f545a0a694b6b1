// The browser build's copy of tinygltf, from Debian's header (the desktop links Debian's
// libtinygltf, which holds it compiled).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
