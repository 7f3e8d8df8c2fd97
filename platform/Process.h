#pragma once

#include <cstdint>

namespace platform {

enum class EProcessStatus {
    NotFound,  // no such process, or none this process can wait for
    Running,
    Exited,    // ended, not yet reaped by its parent
    Unknown,   // the system would not say
};

// What has become of another process. Our own id and ids outside the range
// of process ids count as NotFound: there is nothing to wait for.
EProcessStatus QueryProcessStatus(std::uint32_t processId);

} // namespace platform
