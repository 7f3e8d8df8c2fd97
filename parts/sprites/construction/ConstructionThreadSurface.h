#pragma once

#include "foundation/graphics/PublishedSurface.h"
#include "parts/sprites/construction/ConstructionProcessList.h"

namespace partsengine {

class CConstructionSurfaceMaker;

// The picture of a program built on the maker's worker: empty (0 x 0) until
// its one job has run, then the built picture; empty for good when nothing
// was built. The job holds a reference, so the surface outlives its users
// until the job is done.
class CConstructionThreadSurface : public graphics::CPublishedSurface {
public:
    CConstructionThreadSurface(CConstructionSurfaceMaker* maker, const CConstructionProcessList& program);

    // On the worker: executes the program; whether a picture came back (a
    // failed command still leaves the picture drawn so far).
    bool Build();

private:
    CConstructionSurfaceMaker* m_maker;
    CConstructionProcessList m_program;
};

} // namespace partsengine
