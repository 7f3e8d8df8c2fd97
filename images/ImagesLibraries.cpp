/*
 * Registers CGManagerDispatch with the script binder as "CGManager", returning the binder's
 * answer.
 */
#include "images/ImagesLibraries.h"

#include "vm/hllbinder/HLLBinder.h"

namespace images {

bool RegisterHLLLibraries()
{
    return hllbinder::RegisterHLLLibrary("CGManager", cgmanager::CGManagerDispatch);
}

} // namespace images
