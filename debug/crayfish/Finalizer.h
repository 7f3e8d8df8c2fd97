#pragma once

#include "foundation/common/Interface.h"

#include <utility>

namespace crayfish {

// The run object the owner hands the main system: the release at the end
// of the run is the owner's Finalize, once; then the owner is forgotten
// until it is given again. Never counted or deleted through its count.
template <class T>
class CFinalizer : public IInterface {
public:
    explicit CFinalizer(T* owner) : m_owner(owner) {}

    int AddRef() override { return 1; }
    int Release() override
    {
        if (T* owner = std::exchange(m_owner, nullptr))
            owner->Finalize();
        return 0;
    }

    void Set(T* owner) { m_owner = owner; }

private:
    T* m_owner;
};

} // namespace crayfish
