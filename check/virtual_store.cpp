#include "check/virtual_store.h"

#include <windows.h>

#include "check/lower.h"

namespace {

std::wstring Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
}

bool StartsFolder(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size() || Lower(path.substr(0, folder.size())) != Lower(folder)) return false;
  return path.size() == folder.size() || path[folder.size()] == L'\\';
}

}  // namespace

bool IsUnderProgramFiles(const std::wstring& folder) {
  // In a 32-bit program on 64-bit Windows, ProgramFiles names the x86 folder; ProgramW6432 the
  // other one.
  for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"})
    if (StartsFolder(folder, Environment(name))) return true;
  return false;
}

std::wstring VirtualStorePath(const std::wstring& path) {
  std::wstring local = Environment(L"LOCALAPPDATA");
  if (local.empty() || path.size() < 3 || path[1] != L':' || path[2] != L'\\') return L"";
  return local + L"\\VirtualStore" + path.substr(2);
}

bool GameIsVirtualised(const ExeSignatureResult& exe, const std::wstring& gameFolder) {
  return (exe.kind == ExeSignature::UsBuild || exe.kind == ExeSignature::NotFound) && !exe.asksForExecutionLevel &&
         IsUnderProgramFiles(gameFolder);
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
