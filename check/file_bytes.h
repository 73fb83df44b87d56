// The check's one file reader. It opens files that others hold open for writing or deleting, as
// Windows' own readers do, and gives the system's error where a file cannot be read.
#pragma once

#include <cstdint>
#include <string>

// The first `limit` bytes of a file (all of it when shorter) and its whole size; false when it
// cannot be read, with the system's error code in *error when asked for.
bool ReadFileBytes(const std::wstring& path, uint64_t limit, std::string* bytes, uint64_t* size,
                   unsigned long* error = nullptr);

// Until `tick` (GetTickCount), for as long as it stands, a read still going on then is given up,
// failing with ERROR_TIMEOUT: a walk over many large files keeps its time bound inside each
// file, not only between them. ReadUntil(0) lifts it.
void ReadUntil(unsigned long tick);
