#include "instruments/allocation_counter.h"

#include <cctype>
#include <cstring>

#include "standin/stand_in_game.h"

volatile uint32_t pluginAllocations;

namespace {

// Each wrapper counts, then calls what the import pointed at before.
void* (__cdecl* realMalloc)(size_t);
void* (__cdecl* realCalloc)(size_t, size_t);
void* (__cdecl* realRealloc)(void*, size_t);
void* (__cdecl* realRecalloc)(void*, size_t, size_t);
void* (__cdecl* realAlignedMalloc)(size_t, size_t);
void* (__cdecl* realAlignedRealloc)(void*, size_t, size_t);
char* (__cdecl* realStrdup)(const char*);
wchar_t* (__cdecl* realWcsdup)(const wchar_t*);
LPVOID(WINAPI* realHeapAlloc)(HANDLE, DWORD, SIZE_T);
LPVOID(WINAPI* realHeapReAlloc)(HANDLE, DWORD, LPVOID, SIZE_T);
HLOCAL(WINAPI* realLocalAlloc)(UINT, SIZE_T);
HLOCAL(WINAPI* realLocalReAlloc)(HLOCAL, SIZE_T, UINT);
HGLOBAL(WINAPI* realGlobalAlloc)(UINT, SIZE_T);
HGLOBAL(WINAPI* realGlobalReAlloc)(HGLOBAL, SIZE_T, UINT);
LPVOID(WINAPI* realVirtualAlloc)(LPVOID, SIZE_T, DWORD, DWORD);
LPVOID(WINAPI* realVirtualAllocEx)(HANDLE, LPVOID, SIZE_T, DWORD, DWORD);

void* __cdecl CountingMalloc(size_t n) { ++pluginAllocations; return realMalloc(n); }
void* __cdecl CountingCalloc(size_t n, size_t m) { ++pluginAllocations; return realCalloc(n, m); }
void* __cdecl CountingRealloc(void* p, size_t n) { ++pluginAllocations; return realRealloc(p, n); }
void* __cdecl CountingRecalloc(void* p, size_t n, size_t m) { ++pluginAllocations; return realRecalloc(p, n, m); }
void* __cdecl CountingAlignedMalloc(size_t n, size_t a) { ++pluginAllocations; return realAlignedMalloc(n, a); }
void* __cdecl CountingAlignedRealloc(void* p, size_t n, size_t a) { ++pluginAllocations; return realAlignedRealloc(p, n, a); }
char* __cdecl CountingStrdup(const char* s) { ++pluginAllocations; return realStrdup(s); }
wchar_t* __cdecl CountingWcsdup(const wchar_t* s) { ++pluginAllocations; return realWcsdup(s); }
LPVOID WINAPI CountingHeapAlloc(HANDLE h, DWORD f, SIZE_T n) { ++pluginAllocations; return realHeapAlloc(h, f, n); }
LPVOID WINAPI CountingHeapReAlloc(HANDLE h, DWORD f, LPVOID p, SIZE_T n) { ++pluginAllocations; return realHeapReAlloc(h, f, p, n); }
HLOCAL WINAPI CountingLocalAlloc(UINT f, SIZE_T n) { ++pluginAllocations; return realLocalAlloc(f, n); }
HLOCAL WINAPI CountingLocalReAlloc(HLOCAL p, SIZE_T n, UINT f) { ++pluginAllocations; return realLocalReAlloc(p, n, f); }
HGLOBAL WINAPI CountingGlobalAlloc(UINT f, SIZE_T n) { ++pluginAllocations; return realGlobalAlloc(f, n); }
HGLOBAL WINAPI CountingGlobalReAlloc(HGLOBAL p, SIZE_T n, UINT f) { ++pluginAllocations; return realGlobalReAlloc(p, n, f); }
LPVOID WINAPI CountingVirtualAlloc(LPVOID a, SIZE_T n, DWORD t, DWORD p) { ++pluginAllocations; return realVirtualAlloc(a, n, t, p); }
LPVOID WINAPI CountingVirtualAllocEx(HANDLE h, LPVOID a, SIZE_T n, DWORD t, DWORD p) { ++pluginAllocations; return realVirtualAllocEx(h, a, n, t, p); }

struct Watched {
  const char* dllName;
  const char* functionName;
  void* replacement;
  void** original;
};

template <typename Function>
Watched Watch(const char* dll, const char* name, Function replacement, Function* original) {
  return Watched{dll, name, reinterpret_cast<void*>(replacement), reinterpret_cast<void**>(original)};
}

const Watched* WatchedImports(size_t* count) {
  static const Watched watched[] = {
      Watch("msvcrt.dll", "malloc", &CountingMalloc, &realMalloc),
      Watch("msvcrt.dll", "calloc", &CountingCalloc, &realCalloc),
      Watch("msvcrt.dll", "realloc", &CountingRealloc, &realRealloc),
      Watch("msvcrt.dll", "_recalloc", &CountingRecalloc, &realRecalloc),
      Watch("msvcrt.dll", "_aligned_malloc", &CountingAlignedMalloc, &realAlignedMalloc),
      Watch("msvcrt.dll", "_aligned_realloc", &CountingAlignedRealloc, &realAlignedRealloc),
      Watch("msvcrt.dll", "_strdup", &CountingStrdup, &realStrdup),
      Watch("msvcrt.dll", "_wcsdup", &CountingWcsdup, &realWcsdup),
      Watch("KERNEL32.dll", "HeapAlloc", &CountingHeapAlloc, &realHeapAlloc),
      Watch("KERNEL32.dll", "HeapReAlloc", &CountingHeapReAlloc, &realHeapReAlloc),
      Watch("KERNEL32.dll", "LocalAlloc", &CountingLocalAlloc, &realLocalAlloc),
      Watch("KERNEL32.dll", "LocalReAlloc", &CountingLocalReAlloc, &realLocalReAlloc),
      Watch("KERNEL32.dll", "GlobalAlloc", &CountingGlobalAlloc, &realGlobalAlloc),
      Watch("KERNEL32.dll", "GlobalReAlloc", &CountingGlobalReAlloc, &realGlobalReAlloc),
      Watch("KERNEL32.dll", "VirtualAlloc", &CountingVirtualAlloc, &realVirtualAlloc),
      Watch("KERNEL32.dll", "VirtualAllocEx", &CountingVirtualAllocEx, &realVirtualAllocEx),
  };
  *count = sizeof watched / sizeof watched[0];
  return watched;
}

bool IsWatched(const char* dllName, const char* functionName) {
  size_t count;
  const Watched* watched = WatchedImports(&count);
  for (size_t i = 0; i < count; ++i)
    if (_stricmp(dllName, watched[i].dllName) == 0 && strcmp(functionName, watched[i].functionName) == 0) return true;
  return false;
}

bool Contains(const char* text, const char* part) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lower.find(part) != std::string::npos;
}

bool EndsWith(const char* text, const char* end) {
  size_t n = strlen(text), m = strlen(end);
  return n >= m && strcmp(text + n - m, end) == 0;
}

// Allocators by name: the alloc families, the string duplicators, C++'s operator new, and the
// calls that create heaps or map memory.
bool LooksLikeAnAllocator(const char* name) {
  static const char* const others[] = {"heapcreate", "mapviewoffile", "createfilemapping", "cotaskmem", "sysallocstring",
                                       "_znwj", "_znaj", "??2@", "??_u@", "tempnam", "_fullpath", "getcwd", "_getdcwd"};
  if (Contains(name, "alloc") || EndsWith(name, "dup")) return true;
  for (const char* other : others)
    if (Contains(name, other)) return true;
  return false;
}

bool NoteUnwatched(const char* dllName, const char* functionName, void**, void* context) {
  if (LooksLikeAnAllocator(functionName) && !IsWatched(dllName, functionName)) {
    std::string* names = static_cast<std::string*>(context);
    if (!names->empty()) *names += " ";
    *names += std::string(dllName) + "!" + functionName;
  }
  return true;
}

}  // namespace

int CountPluginAllocations(HMODULE module) {
  size_t count;
  const Watched* watched = WatchedImports(&count);
  int redirected = 0;
  for (size_t i = 0; i < count; ++i) {
    void* previous = RedirectImport(module, watched[i].dllName, watched[i].functionName, watched[i].replacement);
    if (previous == nullptr) continue;
    if (previous != watched[i].replacement) *watched[i].original = previous;  // not counted twice over
    ++redirected;
  }
  return redirected;
}

std::string UnwatchedAllocatorImports(HMODULE module) {
  std::string names;
  ForEachImport(module, NoteUnwatched, &names);
  return names;
}
