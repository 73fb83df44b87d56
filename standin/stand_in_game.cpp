#include "standin/stand_in_game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game_image.h"

#include <tlhelp32.h>

// The game's address range lives in this zero section of the image. Wine keeps its heaps at
// those addresses, so a fixed VirtualAlloc there would fail; an image based at 0x400000 whose
// uninitialised data reaches past the highest address does not.
__attribute__((used)) static uint8_t gameAddressSpace[0x1000000];

GameRoutineLog gameMarkerLog;
GameRoutineLog gameCheckpointLog;

// push ebp; mov ebp,esp; sub esp,8: whole, position-independent instructions.
const uint8_t GameRoutinePrologue[GameRoutinePrologueSize] = {0x55, 0x89, 0xE5, 0x83, 0xEC, 0x08};

static void Put32(uint8_t*& out, uint32_t value) {
  memcpy(out, &value, 4);
  out += 4;
}

// A member routine that records its ECX, counts its calls and returns `result`, left
// read-only and executable as the game's code is.
void PlaceGameRoutine(uintptr_t address, GameRoutineLog* log, uint32_t result) {
  void* page = reinterpret_cast<void*>(address);
  DWORD old;
  if (!VirtualProtect(page, 64, PAGE_READWRITE, &old)) {
    fprintf(stderr, "game host: cannot write the routine at 0x%08X\n", static_cast<unsigned>(address));
    exit(3);
  }
  uint8_t* out = reinterpret_cast<uint8_t*>(address);
  memcpy(out, GameRoutinePrologue, GameRoutinePrologueSize);
  out += GameRoutinePrologueSize;
  *out++ = 0x89; *out++ = 0x0D;  // mov [lastRecord], ecx
  Put32(out, reinterpret_cast<uint32_t>(&log->lastRecord));
  *out++ = 0xF0; *out++ = 0xFF; *out++ = 0x05;  // lock inc dword [calls]
  Put32(out, reinterpret_cast<uint32_t>(&log->calls));
  *out++ = 0xB8;  // mov eax, result
  Put32(out, result);
  *out++ = 0x89; *out++ = 0xEC;  // mov esp, ebp
  *out++ = 0x5D;                 // pop ebp
  *out++ = 0xC3;                 // ret
  VirtualProtect(page, 64, PAGE_EXECUTE_READ, &old);
  FlushInstructionCache(GetCurrentProcess(), page, 64);
}

void PrepareGame() {
  uintptr_t first = reinterpret_cast<uintptr_t>(gameAddressSpace);
  uintptr_t end = first + sizeof gameAddressSpace;
  if (first > Game3dMarkerRender || first > GameOriginalMarkAddress || end < GameD3D9Device + 4) {
    fprintf(stderr, "game host: the image holds 0x%08X..0x%08X, not the game's addresses\n",
            static_cast<unsigned>(first), static_cast<unsigned>(end));
    exit(3);
  }
  PlaceGameRoutine(Game3dMarkerRender, &gameMarkerLog, GameMarkerRoutineResult);
  PlaceGameRoutine(GameCheckpointRender, &gameCheckpointLog, GameCheckpointRoutineResult);
  *GameDevicePointer() = nullptr;
  for (int i = 0; i < GameMarkerStateWordCount; ++i) GameStateWords()[i] = 0;
  memcpy(reinterpret_cast<void*>(GameOriginalMarkAddress), GameOriginalMark, sizeof GameOriginalMark);
}

void RemoveBuildSignature() { memset(reinterpret_cast<void*>(GameOriginalMarkAddress), 0, sizeof GameOriginalMark); }

typedef uint32_t(__attribute__((thiscall)) * GameRoutine)(const void* record);

uint32_t CallGameRoutine(uintptr_t routine, const void* record) {
  return reinterpret_cast<GameRoutine>(routine)(record);
}

uint32_t CallGameMarkerRoutine(const void* record) { return CallGameRoutine(Game3dMarkerRender, record); }
uint32_t CallGameCheckpointRoutine(const void* record) { return CallGameRoutine(GameCheckpointRender, record); }

bool IsRoutinePatched(uintptr_t routine) {
  return *reinterpret_cast<volatile uint8_t*>(routine) == 0xE9;
}

// The installer threads of every load, open for waiting; a stand-in game loads a few copies
// at most.
static HANDLE installers[16];
static int installerCount;

static int ThreadsOfThisProcess(DWORD* ids, int capacity) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  int n = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more && n < capacity; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids[n++] = entry.th32ThreadID;
  CloseHandle(snapshot);
  return n;
}

// Where a thread began: inside the plug-in's image for the thread it started.
static uintptr_t ThreadStartAddress(HANDLE thread) {
  typedef LONG(NTAPI * QueryThread)(HANDLE, int, void*, ULONG, ULONG*);
  static QueryThread query = reinterpret_cast<QueryThread>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
  const int ThreadQuerySetWin32StartAddress = 9;
  uintptr_t start = 0;
  if (query == nullptr || query(thread, ThreadQuerySetWin32StartAddress, &start, sizeof start, nullptr) != 0) return 0;
  return start;
}

// A thread that has not run yet tells no start address (it tells it as it starts): wait for
// that, or for its end.
static uintptr_t StartAddressOnceKnown(HANDLE thread) {
  DWORD start = GetTickCount();
  for (;;) {
    uintptr_t address = ThreadStartAddress(thread);
    if (address != 0 || WaitForSingleObject(thread, 0) != WAIT_TIMEOUT || GetTickCount() - start > InstallerTimeoutMs)
      return address;
    Sleep(1);
  }
}

static bool InsideModule(HMODULE module, uintptr_t address) {
  HMODULE owner = nullptr;
  return address != 0 &&
         GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(address), &owner) &&
         owner == module;
}

// Opens the threads that began in the plug-in's image and were not there before it loaded. The
// installer sleeps before it acts, so it is still there when the load returns.
static void KeepInstallers(HMODULE module, const DWORD* before, int beforeCount) {
  DWORD now[512];
  int count = ThreadsOfThisProcess(now, 512);
  for (int i = 0; i < count && installerCount < 16; ++i) {
    bool old = false;
    for (int j = 0; j < beforeCount && !old; ++j) old = now[i] == before[j];
    if (old) continue;
    HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, now[i]);
    if (thread == nullptr) continue;
    if (InsideModule(module, StartAddressOnceKnown(thread)))
      installers[installerCount++] = thread;
    else
      CloseHandle(thread);
  }
}

bool WaitForInstallers(DWORD timeoutMs) {
  if (installerCount == 0) return true;
  return WaitForMultipleObjects(static_cast<DWORD>(installerCount), installers, TRUE, timeoutMs) == WAIT_OBJECT_0;
}

bool WaitForPatches(DWORD timeoutMs) {
  return WaitForInstallers(timeoutMs) && IsRoutinePatched(Game3dMarkerRender) && IsRoutinePatched(GameCheckpointRender);
}

int InstallerCount() { return installerCount; }

std::wstring OwnProgramPath() {
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  path.resize(n < path.size() ? n : 0);
  return path;
}

std::wstring OwnFolder() {
  std::wstring path = OwnProgramPath();
  size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(0, slash);
}

HMODULE LoadPluginFrom(const char* folder) {
  wchar_t wideFolder[MAX_PATH * 4];
  if (MultiByteToWideChar(CP_ACP, 0, folder, -1, wideFolder, MAX_PATH * 4) == 0) return nullptr;
  return LoadPluginFromWide(wideFolder);
}

static void PluginPathIn(const wchar_t* folder, wchar_t (&path)[MAX_PATH * 4]) {
  // The wide call takes folders past MAX_PATH too (with the long-path prefix).
  _snwprintf(path, MAX_PATH * 4 - 1, L"%ls\\Glowmarkers.asi", folder);
  path[MAX_PATH * 4 - 1] = L'\0';
}

HMODULE LoadPluginFromWide(const wchar_t* folder) {
  HMODULE module;
  LoadPluginsTogether(&folder, 1, &module, nullptr, nullptr);
  return module;
}

int LoadPluginsTogether(const wchar_t* const* folders, int count, HMODULE* modules,
                        void (*beforeTheirThreads)(HMODULE module, void* context), void* context) {
  typedef LONG(NTAPI * LockLoader)(ULONG flags, ULONG* disposition, ULONG_PTR* cookie);
  typedef LONG(NTAPI * UnlockLoader)(ULONG flags, ULONG_PTR cookie);
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  LockLoader lock = reinterpret_cast<LockLoader>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrLockLoaderLock")));
  UnlockLoader unlock =
      reinterpret_cast<UnlockLoader>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrUnlockLoaderLock")));
  DWORD before[512];
  int beforeCount = ThreadsOfThisProcess(before, 512);
  // A thread begins only once it holds the loader's lock (to tell the DLLs it attaches), so
  // none of the threads the copies start runs before the lock is given back: not before the
  // last copy is loaded, nor before beforeTheirThreads has seen each. A single plain load, as
  // the preview's, takes no lock of its own.
  ULONG_PTR cookie = 0;
  bool locked = (count > 1 || beforeTheirThreads != nullptr) && lock != nullptr && unlock != nullptr &&
                lock(0, nullptr, &cookie) == 0;
  int loaded = 0;
  for (int i = 0; i < count; ++i) {
    wchar_t path[MAX_PATH * 4];
    PluginPathIn(folders[i], path);
    modules[i] = LoadLibraryW(path);
    if (modules[i] == nullptr) continue;
    ++loaded;
    if (beforeTheirThreads != nullptr) beforeTheirThreads(modules[i], context);
  }
  if (locked) unlock(0, cookie);
  for (int i = 0; i < count; ++i)
    if (modules[i] != nullptr) KeepInstallers(modules[i], before, beforeCount);
  return loaded;
}

int ForEachImport(HMODULE module, bool (*visit)(const char* dllName, const char* functionName, void** slot, void* context),
                  void* context) {
  uint8_t* base = reinterpret_cast<uint8_t*>(module);
  IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  IMAGE_DATA_DIRECTORY directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.Size == 0) return 0;
  int visited = 0;
  for (IMAGE_IMPORT_DESCRIPTOR* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       import->Name != 0; ++import) {
    const char* dllName = reinterpret_cast<char*>(base + import->Name);
    IMAGE_THUNK_DATA* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      IMAGE_IMPORT_BY_NAME* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      ++visited;
      if (!visit(dllName, reinterpret_cast<char*>(byName->Name), reinterpret_cast<void**>(&slots->u1.Function), context))
        return visited;
    }
  }
  return visited;
}

namespace {
struct Redirection {
  const char* dllName;
  const char* functionName;
  void* replacement;
  void* previous;
};

bool RedirectOne(const char* dllName, const char* functionName, void** slot, void* context) {
  Redirection* r = static_cast<Redirection*>(context);
  if (_stricmp(dllName, r->dllName) != 0 || strcmp(functionName, r->functionName) != 0) return true;
  DWORD old;
  VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
  r->previous = *slot;
  *slot = r->replacement;
  VirtualProtect(slot, sizeof(void*), old, &old);
  return false;
}
}  // namespace

void* RedirectImport(HMODULE module, const char* dllName, const char* functionName, void* replacement) {
  Redirection r = {dllName, functionName, replacement, nullptr};
  ForEachImport(module, RedirectOne, &r);
  return r.previous;
}

volatile uint32_t pluginTickCount;

static DWORD WINAPI PluginGetTickCount() { return pluginTickCount; }

bool ControlPluginClock(HMODULE plugin) {
  return RedirectImport(plugin, "KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&PluginGetTickCount)) != nullptr;
}
