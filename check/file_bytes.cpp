#include "check/file_bytes.h"

#include <windows.h>

#include <algorithm>

namespace {
DWORD readUntil = 0;  // 0: no bound
}  // namespace

void ReadUntil(unsigned long tick) { readUntil = tick; }

bool ReadFileBytes(const std::wstring& path, uint64_t limit, std::string* bytes, uint64_t* size, unsigned long* error) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  LARGE_INTEGER length;
  bool ok = GetFileSizeEx(file, &length) != 0;
  if (ok) {
    *size = static_cast<uint64_t>(length.QuadPart);
    bytes->resize(static_cast<size_t>(std::min(*size, limit)));
    for (size_t at = 0; ok && at < bytes->size();) {
      if (readUntil != 0 && static_cast<LONG>(GetTickCount() - readUntil) >= 0) {
        CloseHandle(file);
        if (error != nullptr) *error = ERROR_TIMEOUT;
        return false;
      }
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes->size() - at, 1u << 20)), read = 0;
      ok = ReadFile(file, &(*bytes)[at], chunk, &read, nullptr) && read == chunk;
      at += read;
    }
  }
  if (!ok && error != nullptr) *error = GetLastError();
  CloseHandle(file);
  return ok;
}
