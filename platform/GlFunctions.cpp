/*
 * Fills the pointer table by expanding the shared entry point list into one lookup and one null
 * check per name.
 */
#include "platform/GlFunctions.h"

#include <SDL.h>

namespace platform::gl {

bool SFunctions::Load()
{
    bool complete = true;
// The lookup runs before the check, so a missing name leaves its pointer null but doesn't stop
// later names from loading.
#define MEREL_GL_LOAD(type, name)                                                                                      \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                                  \
    complete = complete && name != nullptr;
    MEREL_GL_FUNCTIONS(MEREL_GL_LOAD)
#undef MEREL_GL_LOAD
    return complete;
}

} // namespace platform::gl
