#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace testsupport {

// Whether this build can count heap memory (the sanitizers' allocation
// hooks); tests that bound memory skip without them.
bool CanCountAllocations();

// Runs the code and gives the most heap memory the process held at once
// beyond what it held when the code started, over every thread.
std::int64_t PeakAllocationGrowth(const std::function<void()>& run);
// Inside such a run: what the process holds now beyond what it held when
// the run started.
std::int64_t HeldAllocationGrowth();
// Runs the code and gives how many blocks of at least that many bytes the
// process allocated meanwhile, over every thread.
std::int64_t CountAllocationsOfAtLeast(std::size_t bytes, const std::function<void()>& run);

} // namespace testsupport
