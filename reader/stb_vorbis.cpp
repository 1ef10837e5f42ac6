// The Ogg Vorbis decoder of Debian's libstb-dev (Sean Barrett's stb_vorbis, public domain or
// MIT), built into the reader so that the static Windows program reads Ogg too.
#define STB_VORBIS_NO_STDIO
#include "stb_vorbis.h"
