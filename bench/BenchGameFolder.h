#pragma once

#include "foundation/host/ProcessGlobals.h"
#include "platform/HostPath.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// A temporary game folder for one benchmark run (under $TMPDIR, else /tmp),
// made the start folder; removed with everything in it when the object
// goes.
class CBenchGameFolder {
public:
    CBenchGameFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/merel-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
        host::SetStartFolder(platform::ToEnginePath(m_path));
    }
    ~CBenchGameFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CBenchGameFolder(const CBenchGameFolder&) = delete;
    CBenchGameFolder& operator=(const CBenchGameFolder&) = delete;

    // Host form.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace bench
