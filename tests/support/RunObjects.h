#pragma once

#include "foundation/host/MainSystem.h"

#include <vector>

namespace testsupport {

// The main system's run objects: the test releases them as the end of a
// run does, in the order they came; one added meanwhile waits for the
// next end.
class CRunObjects : public ISetCallback {
public:
    void Add(IInterface* object) override { objects.push_back(object); }
    void ReleaseAll()
    {
        std::vector<IInterface*> released;
        released.swap(objects);
        for (IInterface* object : released)
            object->Release();
    }

    std::vector<IInterface*> objects;
};

} // namespace testsupport
