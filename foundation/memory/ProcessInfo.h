#pragma once

// Process and processor facts the engine reports to scripts or uses to pick
// code paths.

// The resident set of this process in whole megabytes (bytes >> 20); 0 when
// it cannot be read.
unsigned GetWorkingSetMB();

// The processor's SSE and SSE2 feature bits; false when it reports no
// feature leaves or is not an x86 processor.
bool IsSSESupported();
bool IsSSE2Supported();
