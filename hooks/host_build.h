// Which executable the plug-in runs in: the patch addresses hold the marker routines only in the
// 1.0 US build, and would corrupt other code in any other.
#pragma once

#include <cstdint>

// Reads the 32-bit word at address when it lies in committed, readable memory; false when it
// does not, or when the read faults all the same (a peer changed the page meanwhile).
bool ReadHostWord(uintptr_t address, uint32_t* value);

// True when the words that read finds at the signature addresses name the 1.0 US build; read
// returns false for an address it cannot read. The folder check reads them from gta_sa.exe.
typedef bool (*HostWordReader)(uintptr_t address, uint32_t* value, void* context);
bool HasSupportedBuildSignature(HostWordReader read, void* context);

// True when one of the 1.0 US build signatures is present in this process.
bool IsSupportedHostBuild();
