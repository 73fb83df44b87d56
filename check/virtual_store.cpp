#include "check/virtual_store.h"

#include <windows.h>

#include "check/lower.h"

namespace {

std::wstring Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
}

// A path in its long form: C:\PROGRA~2\ as C:\Program Files (x86)\. Of a path not there (yet),
// its folder's long form and its own name.
std::wstring LongForm(const std::wstring& path) {
  wchar_t full[32768];
  DWORD n = GetLongPathNameW(path.c_str(), full, 32768);
  if (n > 0 && n < 32768) return std::wstring(full, n);
  size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos || slash < 3) return path;
  n = GetLongPathNameW(path.substr(0, slash).c_str(), full, 32768);
  return n > 0 && n < 32768 ? std::wstring(full, n) + path.substr(slash) : path;
}

bool StartsFolder(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size() || Lower(path.substr(0, folder.size())) != Lower(folder)) return false;
  return path.size() == folder.size() || path[folder.size()] == L'\\';
}

}  // namespace

bool IsUnderProgramFiles(const std::wstring& folder) {
  // In a 32-bit program on 64-bit Windows, ProgramFiles names the x86 folder; ProgramW6432 the
  // other one.
  // Either may be given by its short name, C:\PROGRA~1.
  const std::wstring path = LongForm(folder);
  for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
    std::wstring programFiles = Environment(name);
    if (!programFiles.empty() && (StartsFolder(path, LongForm(programFiles)) || StartsFolder(folder, programFiles))) return true;
  }
  return false;
}

std::wstring VirtualStorePath(const std::wstring& given) {
  // Windows keeps the copy under the path's long form.
  const std::wstring path = LongForm(given);
  std::wstring local = Environment(L"LOCALAPPDATA");
  if (local.empty() || path.size() < 3 || path[1] != L':' || path[2] != L'\\') return L"";
  return local + L"\\VirtualStore" + path.substr(2);
}

bool RunsAsAdministrator(const std::wstring& program) {
  const std::wstring wanted = Lower(LongForm(program));
  // The compatibility settings of the user and of every user; on 64-bit Windows the key is the
  // 64-bit view's.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY layers;
    if (RegOpenKeyExW(root, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &layers) != ERROR_SUCCESS)
      continue;
    bool elevated = false;
    for (DWORD i = 0; !elevated; ++i) {
      wchar_t name[32768], data[1024];
      DWORD nameLength = 32768, dataSize = sizeof data - sizeof(wchar_t), type = 0;
      LONG status = RegEnumValueW(layers, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status != ERROR_SUCCESS || type != REG_SZ) continue;
      data[dataSize / sizeof(wchar_t)] = L'\0';
      // The data is a list of layers, "~ RUNASADMIN WINXPSP3": the word itself, in any case.
      std::wstring words = L" " + Lower(data) + L" ";
      for (wchar_t& c : words) c = c == L'\t' ? L' ' : c;
      elevated = words.find(L" runasadmin ") != std::wstring::npos && Lower(LongForm(std::wstring(name, nameLength))) == wanted;
    }
    RegCloseKey(layers);
    if (elevated) return true;
  }
  return false;
}

bool GameIsVirtualised(const ExeSignatureResult& exe, const std::wstring& gameFolder) {
  return (exe.kind == ExeSignature::UsBuild || exe.kind == ExeSignature::NotFound) && !exe.asksForExecutionLevel &&
         IsUnderProgramFiles(gameFolder) && !RunsAsAdministrator(gameFolder + L"\\gta_sa.exe");
}

GameSettingsFile SettingsFileRead(const std::wstring& beside, bool gameVirtualised) {
  GameSettingsFile file;
  file.beside = file.reads = file.writes = beside;
  file.ofAGame = true;
  std::wstring stored = gameVirtualised ? VirtualStorePath(beside) : L"";
  file.virtualised = !stored.empty();
  if (file.virtualised) {
    file.writes = stored;
    DWORD a = GetFileAttributesW(stored.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) file.reads = stored;
  }
  return file;
}

GameSettingsFile SettingsFileOfTheGame(const std::wstring& pluginFolder) {
  const std::wstring beside = pluginFolder + L"\\Glowmarkers.ini";
  std::wstring above = pluginFolder.substr(0, pluginFolder.rfind(L'\\'));
  for (const std::wstring& game : {pluginFolder, above}) {
    std::wstring exe = game + L"\\gta_sa.exe";
    DWORD attributes = GetFileAttributesW(exe.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    return SettingsFileRead(beside, GameIsVirtualised(ReadExeSignature(exe), game));
  }
  GameSettingsFile file = SettingsFileRead(beside, false);
  file.ofAGame = false;
  return file;
}
