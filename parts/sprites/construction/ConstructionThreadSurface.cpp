/*
 * Runs its own copy of a program through the maker and publishes the picture that comes back; when
 * none does, nothing is published and the surface stays as it was.
 */
#include "parts/sprites/construction/ConstructionThreadSurface.h"

#include "parts/sprites/construction/ConstructionSurfaceMaker.h"

namespace partsengine {

CConstructionThreadSurface::CConstructionThreadSurface(CConstructionSurfaceMaker* maker,
                                                       const CConstructionProcessList& program)
    : m_maker(maker), m_program(program)
{
}

bool CConstructionThreadSurface::Build()
{
    bool failed = false;
    ISurface* surface = m_maker ? m_maker->Execute(m_program, failed) : nullptr;
    if (!surface)
        return false;
    Publish(surface);
    return true;
}

} // namespace partsengine
