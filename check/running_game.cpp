#include "check/running_game.h"

#include <algorithm>

#include <tlhelp32.h>

#include <cstddef>
#include <cstring>

#include "check/lower.h"
#include "hooks/host_build.h"
#include "hooks/host_game.h"

namespace {

const DWORD ReadAccess = PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ;
// A game holds a few hundred modules; more than this is not read.
const DWORD MostModules = 2048;
// Jumps followed from a routine's start: each mod in a chain adds one.
const int MostHops = 8;

std::wstring ProgramOf(HANDLE process) {
  wchar_t path[32768];
  DWORD size = 32768;
  if (!QueryFullProcessImageNameW(process, 0, path, &size)) return L"";
  return std::wstring(path, size);
}

std::wstring FolderOfProgram(const std::wstring& program) {
  size_t slash = program.rfind(L'\\');
  return slash == std::wstring::npos ? L"" : program.substr(0, slash);
}

// One folder spelt two ways (short names, case) is one folder.
std::wstring LongLower(const std::wstring& path) {
  wchar_t full[32768];
  DWORD n = GetLongPathNameW(path.c_str(), full, 32768);
  return Lower(n > 0 && n < 32768 ? std::wstring(full, n) : path);
}

bool StillRuns(HANDLE process) {
  DWORD code = 0;
  return GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
}

bool ReadAt(HANDLE process, uintptr_t address, void* out, size_t size) {
  SIZE_T read = 0;
  return ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), out, size, &read) && read == size;
}

bool ReadWord(uintptr_t address, uint32_t* value, void* context) {
  return ReadAt(static_cast<HANDLE>(context), address, value, sizeof *value);
}

}  // namespace

bool JumpDestination(HANDLE process, uintptr_t routine, const uint8_t code[6], uintptr_t* destination) {
  int32_t rel32;
  uint32_t absolute;
  switch (code[0]) {
    case 0xE9:
      memcpy(&rel32, code + 1, 4);
      *destination = routine + 5 + static_cast<uint32_t>(rel32);
      return true;
    case 0xEB:
      *destination = routine + 2 + static_cast<uint32_t>(static_cast<int8_t>(code[1]));
      return true;
    case 0x68:
      if (code[5] != 0xC3) return false;
      memcpy(&absolute, code + 1, 4);
      *destination = absolute;
      return true;
    case 0xFF:
      if (code[1] != 0x25) return false;
      memcpy(&absolute, code + 2, 4);
      return ReadWord(absolute, &absolute, process) && ((*destination = absolute), true);
    default:
      return false;
  }
}

namespace {

// Whether address lies in code of the image mapped at base: in a section the image marks as
// executable, as its headers in the process's memory say (not its header, not its data).
bool InCodeOf(HANDLE process, uintptr_t base, uintptr_t address) {
  IMAGE_DOS_HEADER dos;
  IMAGE_NT_HEADERS32 nt;
  if (!ReadAt(process, base, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      !ReadAt(process, base + static_cast<uint32_t>(dos.e_lfanew), &nt, sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE)
    return false;
  uintptr_t table = base + static_cast<uint32_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
  for (WORD i = 0; i < nt.FileHeader.NumberOfSections && i < 96; ++i) {
    IMAGE_SECTION_HEADER section;
    if (!ReadAt(process, table + i * sizeof section, &section, sizeof section)) return false;
    uintptr_t start = base + section.VirtualAddress;
    if ((section.Characteristics & IMAGE_SCN_MEM_EXECUTE) && address >= start && address - start < section.Misc.VirtualSize) return true;
  }
  return false;
}

}  // namespace

RunningRoutine ReadRoutine(HANDLE process, uintptr_t routine, const std::vector<RunningModule>& modules) {
  auto moduleOf = [&](uintptr_t address) {
    for (size_t i = 0; i < modules.size(); ++i)
      if (address >= modules[i].base && address - modules[i].base < modules[i].size) return i;
    return modules.size();
  };
  // Jump after jump, a few hops at most and never twice through one place: a mod that hooked
  // Glowmarkers' hook leads on to that mod, and a mod's stub that only jumps on leads to where it
  // jumps.
  uintptr_t at = routine;
  std::vector<uintptr_t> passed = {routine};
  for (int hop = 0; hop < MostHops; ++hop) {
    uint8_t code[6];
    if (!ReadAt(process, at, code, sizeof code)) {
      if (hop == 0) return {RoutineLeads::Unreadable, 0, routine, false};
      break;
    }
    uintptr_t next;
    if (!JumpDestination(process, at, code, &next) || std::find(passed.begin(), passed.end(), next) != passed.end()) break;
    passed.push_back(next);
    at = next;
  }
  size_t module = moduleOf(at);
  // Back into the game's own code (the module that holds the routine) is the game's own drawing.
  if (at == routine || (module < modules.size() && module == moduleOf(routine))) return {RoutineLeads::GamesOwn, 0, at, true};
  if (module == modules.size()) return {RoutineLeads::OutsideModules, 0, at, false};
  return {RoutineLeads::IntoModule, module, at, InCodeOf(process, modules[module].base, at)};
}

namespace {

// The process's own list of its modules, as its loader keeps it (32-bit layouts): read in one
// pass, an entry and its path per module. psapi's calls walk that list from its start again for
// each module, which for a game with a thousand modules takes a minute.
struct RemoteUnicodeString {
  uint16_t length, maximumLength;
  uint32_t buffer;
};
struct RemoteLoaderEntry {
  uint32_t inLoadOrder[2], inMemoryOrder[2], inInitializationOrder[2];
  uint32_t dllBase, entryPoint, sizeOfImage;
  RemoteUnicodeString fullDllName, baseDllName;
  uint32_t flags;
};
static_assert(offsetof(RemoteLoaderEntry, dllBase) == 0x18, "LDR_DATA_TABLE_ENTRY32.DllBase");
static_assert(offsetof(RemoteLoaderEntry, fullDllName) == 0x24, "LDR_DATA_TABLE_ENTRY32.FullDllName");
static_assert(offsetof(RemoteLoaderEntry, flags) == 0x34, "LDR_DATA_TABLE_ENTRY32.Flags");
const uint32_t PebLoaderData = 0x0C;         // PEB32.Ldr
const uint32_t LoaderInLoadOrder = 0x0C;     // PEB_LDR_DATA32.InLoadOrderModuleList
const uint32_t ProcessAttachCalled = 0x00080000;  // its DllMain has run for the process

std::vector<RunningModule> ReadModules(HANDLE process) {
  std::vector<RunningModule> modules;
  typedef LONG(WINAPI * QueryProcess)(HANDLE, int, void*, ULONG, ULONG*);
  QueryProcess query = reinterpret_cast<QueryProcess>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  uint32_t basic[6] = {};  // PROCESS_BASIC_INFORMATION: the PEB's address second
  uint32_t loader = 0, head = 0, at = 0;
  if (query == nullptr || query(process, 0, basic, sizeof basic, nullptr) < 0 || !ReadAt(process, basic[1] + PebLoaderData, &loader, 4) ||
      loader == 0 || !ReadAt(process, loader + LoaderInLoadOrder, &at, 4))
    return modules;
  head = loader + LoaderInLoadOrder;
  // The list may change while it is read (a module loads or unloads): at most MostModules are
  // read, and an entry that cannot be read ends the reading.
  for (DWORD n = 0; at != head && n < MostModules; ++n) {
    RemoteLoaderEntry entry;
    if (!ReadAt(process, at, &entry, sizeof entry)) break;
    std::wstring path(entry.fullDllName.length / 2, L'\0');
    if (!path.empty() && !ReadAt(process, entry.fullDllName.buffer, &path[0], path.size() * 2)) path.clear();
    if (!path.empty() && entry.dllBase != 0)
      modules.push_back({path, entry.dllBase, entry.sizeOfImage, (entry.flags & ProcessAttachCalled) != 0});
    at = entry.inLoadOrder[0];
  }
  return modules;
}

ULONGLONG Ticks(const FILETIME& time) { return ULONGLONG{time.dwHighDateTime} << 32 | time.dwLowDateTime; }

}  // namespace

RunningGame ReadGameProcess(HANDLE process) {
  RunningGame game;
  game.processId = GetProcessId(process);
  game.program = ProgramOf(process);
  FILETIME exited, kernel, user;
  GetProcessTimes(process, &game.started, &exited, &kernel, &user);
  game.modules = ReadModules(process);
  game.marker = ReadRoutine(process, HostDrawMarker, game.modules);
  game.checkpoint = ReadRoutine(process, HostDrawCheckpoint, game.modules);
  game.supportedBuild = HasSupportedBuildSignature(ReadWord, process);
  // Whatever was read of a process that has ended since (or while it was being torn down) is no
  // reading of the game.
  game.state = StillRuns(process) && !game.modules.empty() ? RunningState::Read : RunningState::Ended;
  return game;
}

RunningGame ReadRunningGame(const std::wstring& folder) {
  RunningGame found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  const std::wstring wanted = LongLower(folder);
  HANDLE newest = nullptr;
  FILETIME newestStart = {};
  bool deniedOfFolder = false;
  DWORD deniedId = 0;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    std::wstring name = Lower(entry.szExeFile);
    if (name != L"gta_sa.exe" && name != L"gta-sa.exe") continue;
    HANDLE process = OpenProcess(ReadAccess, FALSE, entry.th32ProcessID);
    // Any other error than access denied: the process has ended since the snapshot.
    if (process == nullptr && GetLastError() != ERROR_ACCESS_DENIED) continue;
    bool denied = process == nullptr;
    // An elevated game still tells its path to a limited query.
    HANDLE asked = denied ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID) : process;
    std::wstring program = asked != nullptr ? ProgramOf(asked) : L"";
    if (denied && asked != nullptr) CloseHandle(asked);
    if (program.empty() && !denied) {
      CloseHandle(process);
      continue;
    }
    // A game whose path cannot be had may be this folder's: it counts as one that may not be read.
    if (!program.empty() && LongLower(FolderOfProgram(program)) != wanted) {
      found.otherGames.push_back(program);
      if (process != nullptr) CloseHandle(process);
      continue;
    }
    if (denied) {
      deniedOfFolder = true;
      deniedId = entry.th32ProcessID;
      found.program = program;
      continue;
    }
    ++found.gamesOfFolder;
    FILETIME started, exited, kernel, user;
    GetProcessTimes(process, &started, &exited, &kernel, &user);
    if (newest == nullptr || Ticks(started) > Ticks(newestStart)) {
      if (newest != nullptr) CloseHandle(newest);
      newest = process;
      newestStart = started;
    } else {
      CloseHandle(process);
    }
  }
  CloseHandle(snapshot);
  if (newest != nullptr) {
    RunningGame read = ReadGameProcess(newest);
    CloseHandle(newest);
    read.gamesOfFolder = found.gamesOfFolder;
    read.otherGames = found.otherGames;
    return read;
  }
  if (deniedOfFolder) {
    found.state = RunningState::Denied;
    found.processId = deniedId;
  }
  return found;
}
