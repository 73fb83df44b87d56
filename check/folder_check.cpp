#include "check/folder_check.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "check/console_text.h"
#include "check/exe_signature.h"
#include "check/settings_lint.h"

namespace {

void Out(const std::wstring& text) { PrintLine(text); }

struct Report {
  std::wstring folder;
  int findings;
  std::wstring firstTodo;
};

void Ok(const std::wstring& file, const std::wstring& what) { Out(L"ok       " + file + L": " + what); }

void Finding(Report* report, const std::wstring& file, const std::wstring& what, const std::wstring& todo) {
  Out(L"PROBLEM  " + file + L": " + what);
  Out(L"         what to do: " + todo);
  if (report->findings++ == 0) report->firstTodo = todo;
}

DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }
bool IsFile(const std::wstring& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsFolder(const std::wstring& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void CheckExecutable(Report* report) {
  const std::wstring file = L"gta_sa.exe";
  std::wstring path = report->folder + L"\\" + file;
  if (!IsFile(path)) {
    Finding(report, file, L"missing: this is not a GTA San Andreas folder",
            L"check the folder that holds gta_sa.exe (drop that folder onto GlowmarkersPreview.exe)");
    return;
  }
  ExeSignatureResult exe = ReadExeSignature(path);
  switch (exe.kind) {
    case ExeSignature::UsBuild:
      Ok(file, L"GTA San Andreas 1.0 US, the build Glowmarkers draws in");
      break;
    case ExeSignature::NotFound:
      Finding(report, file,
              L"no 1.0 US signature in the file: another build of the game (1.0 EU, 1.01, Steam, ...), or an executable "
              L"that unpacks its code only when it runs. Glowmarkers patches only 1.0 US, and decides again in memory "
              L"when the game starts; in any other build the game draws its own markers",
              L"use the 1.0 US executable, or start the game to see whether Glowmarkers draws");
      break;
    case ExeSignature::Broken:
      Finding(report, file, L"damaged: " + exe.why, L"reinstall or restore gta_sa.exe");
      break;
    case ExeSignature::Unreadable:
      Finding(report, file, L"cannot be read: " + exe.why, L"close the game or whatever holds the file, and check again");
      break;
  }
}

void CheckLoader(Report* report) {
  if (IsFile(report->folder + L"\\vorbisHooked.dll")) {
    Ok(L"vorbisFile.dll", L"the classic .asi loader (the game's own file kept as vorbisHooked.dll)");
    return;
  }
  const wchar_t* systemNames[] = {L"dinput8.dll", L"d3d9.dll", L"dsound.dll", L"winmm.dll", L"version.dll"};
  std::vector<std::wstring> found;
  for (const wchar_t* name : systemNames)
    if (IsFile(report->folder + L"\\" + name)) found.push_back(name);
  if (!found.empty()) {
    for (const std::wstring& name : found)
      Ok(name, L"an .asi loader by a system DLL's name (a graphics mod may use the same name)");
    return;
  }
  Finding(report, L".asi loader", L"none found in the game folder (no vorbisHooked.dll, dinput8.dll, d3d9.dll, dsound.dll, "
          L"winmm.dll or version.dll), so nothing loads Glowmarkers.asi",
          L"install an .asi loader in the game folder");
}


// The names of the folders in folder.
std::vector<std::wstring> Subfolders(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = entry.cFileName;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

// Copies in folder and, with below set, in every folder under it.
void FindCopies(const std::wstring& root, const std::wstring& relative, bool below, std::vector<std::wstring>* copies) {
  std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
  if (IsFile(folder + L"\\Glowmarkers.asi")) copies->push_back(relative.empty() ? L"Glowmarkers.asi" : relative + L"\\Glowmarkers.asi");
  if (!below) return;
  for (const std::wstring& name : Subfolders(folder)) FindCopies(root, relative + L"\\" + name, true, copies);
}

std::vector<std::wstring> CheckCopies(Report* report) {
  std::vector<std::wstring> copies;
  FindCopies(report->folder, L"", false, &copies);
  for (const wchar_t* sub : {L"scripts", L"plugins"})
    if (IsFolder(report->folder + L"\\" + sub)) FindCopies(report->folder, sub, false, &copies);
  // Modloader loads the mods in the folders below it, not files beside it.
  for (const std::wstring& name : Subfolders(report->folder + L"\\modloader"))
    FindCopies(report->folder, L"modloader\\" + name, true, &copies);
  if (copies.empty()) {
    Finding(report, L"Glowmarkers.asi",
            L"no copy where .asi loaders look (the game folder, scripts\\, plugins\\, the folders below modloader\\)",
            L"copy Glowmarkers.asi into the game folder or its scripts folder");
  } else if (copies.size() == 1) {
    Ok(copies[0], L"the one copy of Glowmarkers");
  } else {
    std::wstring list;
    for (const std::wstring& copy : copies) list += (list.empty() ? L"" : L", ") + copy;
    Finding(report, L"Glowmarkers.asi",
            std::to_wstring(copies.size()) + L" copies: " + list +
                L". All of them load, each with the Glowmarkers.ini beside it, so the settings you edit may not be the ones that show",
            L"keep one copy and delete the others");
  }
  return copies;
}

std::wstring FolderOf(const std::wstring& relative) {
  size_t slash = relative.rfind(L'\\');
  return slash == std::wstring::npos ? L"" : relative.substr(0, slash + 1);
}

std::wstring Summary(const PluginSettingsRecord& s) {
  return L"Enabled=" + std::to_wstring(s.Enabled) + L", ShowRaceArrow=" + std::to_wstring(s.ShowRaceArrow) +
         L", OverrideRedColor=" + std::to_wstring(s.OverrideRedColor) + L", colour " + std::to_wstring(s.ColorR) + L", " +
         std::to_wstring(s.ColorG) + L", " + std::to_wstring(s.ColorB);
}

void CheckSettings(Report* report, const std::wstring& copy) {
  std::wstring file = FolderOf(copy) + L"Glowmarkers.ini";
  std::wstring path = report->folder + L"\\" + file;
  DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) {
    Ok(file, L"not there yet; Glowmarkers writes it with the defaults at the first start");
    return;
  }
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    Finding(report, file, L"is a folder, so Glowmarkers can neither write nor read its settings and uses the defaults",
            L"delete the folder " + file);
    return;
  }
  SettingsLint lint = LintSettingsFile(path);
  Ok(file, L"Glowmarkers takes " + Summary(lint.settings));
  for (const SettingsFinding& f : lint.findings)
    Finding(report, file + (f.line > 0 ? L", line " + std::to_wstring(f.line) : L""), f.what, f.todo);
}

}  // namespace

int CheckGameFolder(const std::wstring& given) {
  std::wstring folder = given;
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  wchar_t full[32768];
  DWORD n = GetFullPathNameW(folder.c_str(), 32768, full, nullptr);
  if (n > 0 && n < 32768) folder = full;
  Out(L"Glowmarkers " GLOWMARKERS_VERSION_W L": checking the game folder " + folder);
  if (!IsFolder(folder)) {
    Out(L"cannot check: there is no folder " + folder);
    return CheckCannot;
  }
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    Out(L"cannot check: the folder cannot be read (error " + std::to_wstring(GetLastError()) + L")");
    return CheckCannot;
  }
  FindClose(find);

  Report report = {folder, 0, L""};
  CheckExecutable(&report);
  CheckLoader(&report);
  for (const std::wstring& copy : CheckCopies(&report)) CheckSettings(&report, copy);
  if (report.findings == 0)
    Out(L"Everything looks right: start the game, and Glowmarkers draws the markers.");
  else if (report.findings == 1)
    Out(L"Next: " + report.firstTodo + L". Then run the check again.");
  else
    Out(L"Next: mend the " + std::to_wstring(report.findings) + L" problems above, starting with the first (" +
        report.firstTodo + L"). Then run the check again.");
  return report.findings == 0 ? CheckClean : CheckFound;
}

bool IsCheckCommand(int argc, wchar_t** argv) {
  if (argc >= 2 && wcscmp(argv[1], L"--check") == 0) return true;
  return argc == 2 && wcsncmp(argv[1], L"--", 2) != 0;
}

int RunCheckCommand(int argc, wchar_t** argv, const std::wstring& ownFolder) {
  int first = wcscmp(argv[1], L"--check") == 0 ? 2 : 1;
  int status;
  if (argc - first > 1) {
    Out(L"cannot check: give one game folder at most (GlowmarkersPreview.exe --check [FOLDER])");
    status = CheckCannot;
  } else {
    status = CheckGameFolder(argc - first == 1 ? std::wstring(argv[first]) : ownFolder);
  }
  if (HasOwnConsole()) WaitForEnter();
  return status;
}
