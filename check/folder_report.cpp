#include "check/folder_report.h"

#include "check/module_file.h"

#include <algorithm>

#include "check/console_text.h"
#include "check/lower.h"

namespace {
// The lines the rooms have said and nobody has printed yet, and the room saying them: one check
// runs at a time in the process.
std::vector<ReportLine> saidLines;
CheckRoom saidRoom = CheckRoom::Folder;
}  // namespace

void EnterRoom(CheckRoom room) { saidRoom = room; }

std::vector<ReportLine> TakeSaidLines() {
  std::vector<ReportLine> lines;
  lines.swap(saidLines);
  return lines;
}

void PrintLines(const std::vector<ReportLine>& lines) {
  for (const ReportLine& line : lines) {
    switch (line.kind) {
      case ReportLineKind::Said: PrintLine(line.what); break;
      case ReportLineKind::Ok: PrintLine(L"ok       " + line.file + L": " + line.what); break;
      case ReportLineKind::Note: PrintLine(L"note     " + line.file + L": " + line.what); break;
      case ReportLineKind::Problem:
        PrintLine(L"PROBLEM  " + line.file + L": " + line.what);
        PrintLine(L"         what to do: " + line.todo);
        break;
    }
  }
}

void Out(const std::wstring& text) { saidLines.push_back({ReportLineKind::Said, saidRoom, L"", text, L""}); }
void Ok(const std::wstring& file, const std::wstring& what) { saidLines.push_back({ReportLineKind::Ok, saidRoom, file, what, L""}); }
void Note(const std::wstring& file, const std::wstring& what) { saidLines.push_back({ReportLineKind::Note, saidRoom, file, what, L""}); }

void Finding(Report* report, const std::wstring& file, const std::wstring& what, const std::wstring& todo) {
  saidLines.push_back({ReportLineKind::Problem, saidRoom, file, what, todo});
  ++report->findings;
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

std::wstring List(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += (list.empty() ? L"" : L", ") + name;
  return list;
}

std::wstring WhatTheFileIs(const ModuleFile& module) {
  switch (module.kind) {
    case ModuleKind::Empty: return L"0 bytes, no DLL at all";
    case ModuleKind::NotWindows: return L"no Windows DLL at all (a web page or a text saved under the name?)";
    case ModuleKind::CutShort: return L"cut short (" + std::to_wstring(module.size) + L" bytes): a download that did not finish";
    case ModuleKind::OtherProcessor: return L"a 64-bit DLL, which the 32-bit game cannot load";
    case ModuleKind::Other: return L"a Windows program, but no DLL";
    case ModuleKind::Unreadable: return L"cannot be read";
    case ModuleKind::Dll32: break;
  }
  return L"a 32-bit DLL";
}

std::wstring Where(const SettingSource& source) {
  if (source.file.empty()) return L"";
  return source.file + (source.line > 0 ? L", line " + std::to_wstring(source.line) : L"");
}

std::wstring FolderOf(const std::wstring& relative) {
  size_t slash = relative.rfind(L'\\');
  return slash == std::wstring::npos ? L"" : relative.substr(0, slash + 1);
}

std::wstring InGameFolder(const Report& report, const std::wstring& path) {
  const std::wstring& game = report.folder;
  if (path.size() > game.size() + 1 && Lower(path.substr(0, game.size())) == Lower(game) && path[game.size()] == L'\\')
    return path.substr(game.size() + 1);
  return path;
}

std::wstring FileName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

bool IsLoadedInTheRunningGame(const Report& report, const std::wstring& relative) {
  return std::find(report.loadedCopies.begin(), report.loadedCopies.end(), Lower(relative)) != report.loadedCopies.end();
}
