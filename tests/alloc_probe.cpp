// A DLL for the allocation counter's test: one call allocates once through each allocator the
// counter watches (but _recalloc, which this runtime lacks), and it imports one allocator the
// counter does not watch.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

extern "C" __declspec(dllexport) int AllocateThroughEveryWatchedImport() {
  int made = 0;
  void* m = malloc(16); made += m != nullptr; m = realloc(m, 32); made += m != nullptr; free(m);
  void* c = calloc(2, 8); made += c != nullptr; free(c);
  void* a = _aligned_malloc(64, 16); made += a != nullptr; a = _aligned_realloc(a, 128, 16); made += a != nullptr; _aligned_free(a);
  char* s = _strdup("probe"); made += s != nullptr; free(s);
  wchar_t* w = _wcsdup(L"probe"); made += w != nullptr; free(w);
  HANDLE heap = GetProcessHeap();
  void* h = HeapAlloc(heap, 0, 16); made += h != nullptr; h = HeapReAlloc(heap, 0, h, 32); made += h != nullptr; HeapFree(heap, 0, h);
  HLOCAL l = LocalAlloc(LMEM_FIXED, 16); made += l != nullptr; l = LocalReAlloc(l, 32, LMEM_MOVEABLE); made += l != nullptr; LocalFree(l);
  HGLOBAL g = GlobalAlloc(GMEM_FIXED, 16); made += g != nullptr; g = GlobalReAlloc(g, 32, GMEM_MOVEABLE); made += g != nullptr; GlobalFree(g);
  void* v = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); made += v != nullptr;
  void* e = VirtualAllocEx(GetCurrentProcess(), nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); made += e != nullptr;
  VirtualFree(v, 0, MEM_RELEASE);
  VirtualFree(e, 0, MEM_RELEASE);
  return made;
}

extern "C" __declspec(dllexport) void* CreateAHeapTheCounterDoesNotSee() { return HeapCreate(0, 0, 0); }
