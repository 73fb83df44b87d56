// Which executable the plug-in runs in: the patch addresses hold the marker routines only in the
// 1.0 US build, and would corrupt other code in any other.
#pragma once

#include <cstdint>

// Reads the 32-bit word at address when it lies in committed, readable memory; false when it
// does not, or when the read faults all the same (a peer changed the page meanwhile).
bool ReadHostWord(uintptr_t address, uint32_t* value);

// True when one of the 1.0 US build signatures is present.
bool IsSupportedHostBuild();
