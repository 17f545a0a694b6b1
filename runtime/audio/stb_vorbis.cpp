// The browser build's copy of stb_vorbis, from Debian's header (the desktop links Debian's
// libstb, which holds it compiled).
#include <stb_vorbis.h>
