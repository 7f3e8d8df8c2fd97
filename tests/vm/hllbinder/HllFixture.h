#pragma once

#include "platform/HostPath.h"
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

namespace testsupport {

// Loads the test script library "MerelHllFixture" for as long as it lives,
// as the host loads the plug-ins of the start ini before the machine binds
// its script.
class CHllFixtureLibrary {
public:
    CHllFixtureLibrary() { EXPECT_TRUE(m_library.Load(platform::ToEnginePath(MEREL_FIXTURE_HLL))); }

    template <class TFunction>
    TFunction* Get(const char* name) const
    {
        return reinterpret_cast<TFunction*>(m_library.GetSymbol(name));
    }

private:
    platform::CSharedLibrary m_library;
};

} // namespace testsupport
