#pragma once

#include <cstdint>
#include <functional>

// Waits until another process has ended, polling about once a millisecond
// and calling pumpOneMessage (when given) once per pass, so this thread's
// window stays responsive meanwhile. True at once when there is no such
// process (nothing to wait for), true once it has ended, false when the
// system cannot tell whether it still runs.
bool WaitForProcessExit(std::uint32_t processId, const std::function<void()>& pumpOneMessage = {});
