#include "mend/mend_making.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "check/file_bytes.h"
#include "check/lower.h"
#include "check/running_game.h"
#include "check/utf8.h"
#include "check/virtual_store.h"

namespace {

std::wstring Whole(const std::wstring& gameFolder, const std::wstring& relative) { return gameFolder + L"\\" + relative; }

std::wstring Parent(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

// A plug-in folder below the game folder, given with its backslash ("" for the game folder).
std::wstring PluginFolderPath(const std::wstring& gameFolder, const std::wstring& folder) {
  return folder.empty() ? gameFolder : gameFolder + L"\\" + folder.substr(0, folder.size() - 1);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Each file of the record has a name of its own in the undo folder: a count that only grows.
std::wstring FreshName(const std::wstring& folder, const std::wstring& name) {
  for (unsigned n = 1;; ++n) {
    std::wstring path = folder + L"\\" + std::to_wstring(n) + L"-" + name;
    if (!Exists(path)) return path;
  }
}

// The folders of path that are not there yet, from the top, each made; false when one cannot be.
bool MakeFolders(const std::wstring& folder, std::vector<std::wstring>* made) {
  if (folder.size() <= 3 || Exists(folder)) return true;
  if (!MakeFolders(Parent(folder), made)) return false;
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  if (made != nullptr) made->push_back(folder);
  return true;
}

// Two files hold the same bytes.
bool SameBytes(const std::wstring& a, const std::wstring& b) {
  HANDLE one = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE two = CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  bool same = one != INVALID_HANDLE_VALUE && two != INVALID_HANDLE_VALUE;
  static char x[65536], y[65536];
  while (same) {
    DWORD nx = 0, ny = 0;
    if (!ReadFile(one, x, sizeof x, &nx, nullptr) || !ReadFile(two, y, sizeof y, &ny, nullptr)) same = false;
    if (!same || nx != ny || memcmp(x, y, nx) != 0) same = false;
    if (nx == 0) break;
  }
  if (one != INVALID_HANDLE_VALUE) CloseHandle(one);
  if (two != INVALID_HANDLE_VALUE) CloseHandle(two);
  return same;
}

// Why the system's error keeps a file from being changed, in a player's words.
std::wstring ChangeError(const std::wstring& path, DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return L"another program holds " + path + L" open: close it, then mend again";
    case ERROR_ACCESS_DENIED:
      return L"this user may not change " + path + L" (a game under Program Files needs administrator rights: start "
             L"GlowmarkersPreview.exe as administrator)";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return path + L" is not there any more";
    default: return path + L" cannot be changed (error " + std::to_wstring(error) + L")";
  }
}

// A file moved whole or not at all, never over another: renamed on its drive, or copied to
// another drive, compared, and only then taken from where it stood.
bool MoveWhole(const std::wstring& from, const std::wstring& to, std::wstring* why) {
  if (Exists(to)) {
    *why = L"a file stands at " + to + L" already";
    return false;
  }
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  DWORD error = GetLastError();
  if (error != ERROR_NOT_SAME_DEVICE) {
    *why = ChangeError(from, error);
    return false;
  }
  if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) {
    *why = ChangeError(to, GetLastError());
    return false;
  }
  if (!SameBytes(from, to)) {
    DeleteFileW(to.c_str());  // the copy just made, which is not whole
    *why = L"the copy of " + from + L" at " + to + L" does not hold its bytes";
    return false;
  }
  if (!DeleteFileW(from.c_str())) {
    error = GetLastError();
    DeleteFileW(to.c_str());
    *why = ChangeError(from, error);
    return false;
  }
  return true;
}

// Whether a file may be changed now: there, not read-only, and not held open by another program
// in a way that keeps it from being moved or written.
std::wstring WhyNotChangeable(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return path + L" is not there any more";
  if (attributes & FILE_ATTRIBUTE_READONLY) return path + L" is read-only (Properties, untick Read-only, then mend again)";
  HANDLE file = CreateFileW(path.c_str(), DELETE | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ChangeError(path, GetLastError());
  CloseHandle(file);
  return L"";
}

const wchar_t* StepWord(StepKind kind) {
  switch (kind) {
    case StepKind::Moved: return L"moved";
    case StepKind::FolderMade: return L"folder";
    case StepKind::Edited: return L"edited";
  }
  return L"";
}

bool SameStep(const MendStep& a, const MendStep& b) {
  return a.kind == b.kind && a.path == b.path && a.other == b.other && a.backup == b.backup;
}

// A step made is in the record before the next step begins, so that Undo finds it whatever
// happens after.
bool Record(const std::wstring& gameFolder, const MendStep& step, std::vector<MendStep>* made) {
  std::vector<MendStep> record = ReadUndoRecord(gameFolder);
  record.push_back(step);
  if (!WriteUndoRecord(gameFolder, record)) return false;
  made->push_back(step);
  return true;
}

// Takes one step back; why when it cannot.
bool TakeOneBack(const std::wstring& gameFolder, const MendStep& step, std::wstring* why) {
  switch (step.kind) {
    case StepKind::Moved:
      if (!MakeFolders(Parent(step.path), nullptr)) {
        *why = ChangeError(Parent(step.path), GetLastError());
        return false;
      }
      return MoveWhole(step.other, step.path, why);
    case StepKind::FolderMade:
      // A folder that holds something the player put there since stays.
      RemoveDirectoryW(step.path.c_str());
      return true;
    case StepKind::Edited: {
      std::wstring aside = UndoFolderOf(gameFolder) + L"\\taken back";
      MakeFolders(aside, nullptr);
      if (!step.backup.empty() && Exists(step.backup) && !MoveWhole(step.backup, FreshName(aside, FileName(step.backup)), why)) return false;
      if (step.other.empty()) {
        // There was no file: the one the mend wrote goes aside, not away.
        return !Exists(step.path) || MoveWhole(step.path, FreshName(aside, FileName(step.path)), why);
      }
      // The file as it was comes back in one step; the one it replaces (the mend's, or one the
      // player changed since) goes aside, not away.
      // Its backup stands beside it first (one volume, as ReplaceFile needs), then moves aside.
      std::wstring back = step.path + L".glowmarkers-undo", replacedAside = step.path + L".glowmarkers-replaced";
      const bool stands = Exists(step.path);
      bool replaced = CopyFileW(step.other.c_str(), back.c_str(), FALSE) &&
                      (stands ? ReplaceFileW(step.path.c_str(), back.c_str(), replacedAside.c_str(), 0, nullptr, nullptr) != 0
                              : MoveFileExW(back.c_str(), step.path.c_str(), MOVEFILE_WRITE_THROUGH) != 0);
      if (!replaced) {
        *why = ChangeError(step.path, GetLastError());
        DeleteFileW(back.c_str());
        return false;
      }
      if (stands && !MoveWhole(replacedAside, FreshName(aside, FileName(step.path)), why)) return false;
      DeleteFileW(step.other.c_str());  // the undo folder's own copy, now back in place
      return true;
    }
  }
  return false;
}

}  // namespace

bool GameHoldsTheFolder(const RunningGame& game) { return game.state == RunningState::Read || game.state == RunningState::Denied; }

bool GameRunsIn(const std::wstring& gameFolder) { return GameHoldsTheFolder(ReadRunningGame(gameFolder)); }

std::wstring UndoFolderOf(const std::wstring& gameFolder) {
  wchar_t local[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  std::wstring base = n > 0 && n < MAX_PATH ? std::wstring(local, n) : L"";
  if (base.empty()) {
    n = GetTempPathW(MAX_PATH, local);
    base = n > 0 && n < MAX_PATH ? std::wstring(local, n - 1) : L"C:";
  }
  // FNV-1a of the folder's path as Windows compares it: one record for each game folder.
  uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : Lower(gameFolder)) hash = (hash ^ static_cast<uint64_t>(c)) * 1099511628211ull;
  wchar_t hex[17];
  swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(hash));
  std::wstring name = FileName(gameFolder);
  for (wchar_t& c : name)
    if (c < L' ' || wcschr(L"<>:\"/\\|?*", c) != nullptr) c = L'_';
  return base + L"\\Glowmarkers\\Undo\\" + name.substr(0, 40) + L"-" + hex;
}

std::vector<MendStep> ReadUndoRecord(const std::wstring& gameFolder) {
  std::string bytes;
  uint64_t size = 0;
  std::vector<MendStep> steps;
  if (!ReadFileBytes(UndoFolderOf(gameFolder) + L"\\undo.txt", 1u << 24, &bytes, &size)) return steps;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::wstring line = FromUtf8(bytes.substr(at, end - at));
    at = end + 1;
    std::vector<std::wstring> fields;
    for (size_t from = 0;;) {
      size_t tab = line.find(L'\t', from);
      fields.push_back(line.substr(from, tab == std::wstring::npos ? std::wstring::npos : tab - from));
      if (tab == std::wstring::npos) break;
      from = tab + 1;
    }
    if (fields.size() != 4) continue;
    for (StepKind kind : {StepKind::Moved, StepKind::FolderMade, StepKind::Edited})
      if (fields[0] == StepWord(kind)) steps.push_back({kind, fields[1], fields[2], fields[3]});
  }
  return steps;
}

bool WriteUndoRecord(const std::wstring& gameFolder, const std::vector<MendStep>& steps) {
  const std::wstring folder = UndoFolderOf(gameFolder);
  if (steps.empty()) {
    // Nothing left to take back: the record goes, and its folder with it when empty.
    DeleteFileW((folder + L"\\undo.txt").c_str());
    RemoveDirectoryW(folder.c_str());
    return true;
  }
  if (!MakeFolders(folder, nullptr)) return false;
  std::string bytes;
  for (const MendStep& step : steps)
    bytes += ToUtf8(std::wstring(StepWord(step.kind)) + L"\t" + step.path + L"\t" + step.other + L"\t" + step.backup) + "\n";
  // Written beside it, then put in its place: the record is whole or as it was.
  const std::wstring path = folder + L"\\undo.txt", fresh = path + L".new";
  HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size() &&
            FlushFileBuffers(file);
  CloseHandle(file);
  ok = ok && MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(fresh.c_str());
  return ok;
}

std::wstring WhyNotMendable(const std::wstring& gameFolder, const Mend& mend) {
  for (const FileMove& move : mend.moves) {
    std::wstring why = WhyNotChangeable(Whole(gameFolder, move.from));
    if (!why.empty()) return why;
    if (Exists(Whole(gameFolder, move.to))) return L"a file stands at " + Whole(gameFolder, move.to) + L" already";
  }
  for (const std::wstring& file : mend.setAside) {
    std::wstring why = WhyNotChangeable(Whole(gameFolder, file));
    if (!why.empty()) return why;
  }
  if (mend.kind == MendKind::SetSetting || mend.kind == MendKind::RenameKey) {
    GameSettingsFile file = SettingsFileOfTheGame(PluginFolderPath(gameFolder, mend.pluginFolder));
    if (Exists(file.writes)) return WhyNotChangeable(file.writes);
  }
  return L"";
}

namespace {

bool Denied(const std::wstring& file) {
  HANDLE handle = CreateFileW(file.c_str(), DELETE | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED;
}

// A folder that denies this user a new file: a file made there and gone on its close tells.
bool DeniesWriting(const std::wstring& folder) {
  std::wstring probe = folder + L"\\.glowmarkers-write-test";
  HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

bool MendNeedsAdministrator(const std::wstring& gameFolder, const Mend& mend) {
  for (const FileMove& move : mend.moves) {
    if (Denied(Whole(gameFolder, move.from))) return true;
    std::wstring into = Parent(Whole(gameFolder, move.to));
    while (!Exists(into) && into.size() > gameFolder.size()) into = Parent(into);
    if (DeniesWriting(into)) return true;
  }
  for (const std::wstring& file : mend.setAside)
    if (Denied(Whole(gameFolder, file))) return true;
  // A settings file goes where the game writes it: under Program Files, the VirtualStore, the user's own.
  if (mend.kind == MendKind::SetSetting || mend.kind == MendKind::RenameKey) {
    GameSettingsFile file = SettingsFileOfTheGame(PluginFolderPath(gameFolder, mend.pluginFolder));
    return Exists(file.writes) ? Denied(file.writes) : DeniesWriting(Parent(file.writes));
  }
  return false;
}

bool MakeMend(const std::wstring& gameFolder, const Mend& mend, std::vector<MendStep>* made, std::wstring* why) {
  const size_t before = made->size();
  auto fail = [&](const std::wstring& because) {
    std::vector<MendStep> steps(made->begin() + static_cast<std::ptrdiff_t>(before), made->end());
    std::vector<std::wstring> left;
    TakeBack(gameFolder, steps, &left);
    made->resize(before);
    *why = because;
    return false;
  };
  const std::wstring undo = UndoFolderOf(gameFolder);
  if (!MakeFolders(undo, nullptr)) return fail(L"the undo folder " + undo + L" cannot be made, so nothing was changed");
  // Moves within the game folder, each folder they need made first.
  auto moveInto = [&](const std::wstring& from, const std::wstring& to, bool recordFolders) {
    std::vector<std::wstring> folders;
    if (!MakeFolders(Parent(to), &folders)) return fail(ChangeError(Parent(to), GetLastError()));
    for (const std::wstring& folder : folders)
      if (recordFolders && !Record(gameFolder, {StepKind::FolderMade, folder, L"", L""}, made))
        return fail(L"the undo record cannot be written, so nothing was changed");
    std::wstring because;
    if (!MoveWhole(from, to, &because)) return fail(because);
    if (!Record(gameFolder, {StepKind::Moved, from, to, L""}, made)) {
      MoveWhole(to, from, &because);
      return fail(L"the undo record cannot be written, so nothing was changed");
    }
    return true;
  };
  switch (mend.kind) {
    case MendKind::MoveCopy:
    case MendKind::RenameSettings:
    case MendKind::RenameLoader:
    case MendKind::MoveLoader:
      for (const FileMove& move : mend.moves)
        if (!moveInto(Whole(gameFolder, move.from), Whole(gameFolder, move.to), true)) return false;
      return true;
    case MendKind::SetAsideCopies: {
      // Out of the game folder, into a folder of the undo folder's own, by their paths below it.
      const std::wstring aside = FreshName(undo + L"\\set aside", L"copies");
      for (const std::wstring& file : mend.setAside)
        if (!moveInto(Whole(gameFolder, file), aside + L"\\" + file, false)) return false;
      return true;
    }
    case MendKind::SetSetting:
    case MendKind::RenameKey: {
      GameSettingsFile file = SettingsFileOfTheGame(PluginFolderPath(gameFolder, mend.pluginFolder));
      MendStep step = {StepKind::Edited, file.writes, L"", L""};
      if (Exists(file.writes)) {
        step.other = FreshName(undo + L"\\edited", FileName(file.writes));
        if (!MakeFolders(Parent(step.other), nullptr) || !CopyFileW(file.writes.c_str(), step.other.c_str(), TRUE))
          return fail(L"the file as it was cannot be kept in the undo folder, so nothing was changed");
      }
      const bool hadBackup = Exists(file.writes + L".bak");
      std::wstring because;
      bool written = mend.kind == MendKind::SetSetting ? WriteGameSettings(file, {mend.change}, true, &because)
                                                       : RenameGameSettingKey(file, mend.line, mend.change.key, true, &because);
      if (!written) {
        if (!step.other.empty()) DeleteFileW(step.other.c_str());
        return fail(because);
      }
      if (!hadBackup && Exists(file.writes + L".bak")) step.backup = file.writes + L".bak";
      if (!Record(gameFolder, step, made)) {
        std::vector<std::wstring> left;
        TakeBack(gameFolder, {step}, &left);
        return fail(L"the undo record cannot be written, so nothing was changed");
      }
      return true;
    }
  }
  return fail(L"no such mend");
}

bool TakeBack(const std::wstring& gameFolder, const std::vector<MendStep>& steps, std::vector<std::wstring>* notTakenBack) {
  bool all = true;
  for (size_t i = steps.size(); i-- > 0;) {
    std::wstring why;
    if (!TakeOneBack(gameFolder, steps[i], &why)) {
      notTakenBack->push_back(why);
      all = false;
      continue;
    }
    std::vector<MendStep> record = ReadUndoRecord(gameFolder);
    for (size_t r = record.size(); r-- > 0;)
      if (SameStep(record[r], steps[i])) {
        record.erase(record.begin() + static_cast<std::ptrdiff_t>(r));
        break;
      }
    WriteUndoRecord(gameFolder, record);
  }
  return all;
}

std::vector<MendMade> MendAndCheckAgain(const std::wstring& gameFolder, const std::vector<Mend>& mends) {
  std::vector<MendMade> made(mends.size(), MendMade{MendEnd::Refused, L"", {}});
  if (GameRunsIn(gameFolder)) {
    for (MendMade& m : made) m.why = L"the game runs from this folder and holds its files; close the game first";
    return made;
  }
  for (size_t i = 0; i < mends.size(); ++i) {
    made[i].why = WhyNotMendable(gameFolder, mends[i]);
    if (made[i].why.empty() && MakeMend(gameFolder, mends[i], &made[i].steps, &made[i].why)) made[i].end = MendEnd::Mended;
  }
  // The folder judged again, once for all of them.
  FolderJudgement after = JudgeFolder(ReadFolderFacts(gameFolder));
  for (size_t i = 0; i < mends.size(); ++i) {
    if (made[i].end != MendEnd::Mended || !MendsVerdictStands(mends[i], after)) continue;
    std::vector<std::wstring> left;
    TakeBack(gameFolder, made[i].steps, &left);
    made[i] = {MendEnd::TakenBack, left.empty() ? L"" : left[0], {}};
  }
  return made;
}

UndoEnd UndoMends(const std::wstring& gameFolder, std::vector<std::wstring>* notTakenBack) {
  std::vector<MendStep> steps = ReadUndoRecord(gameFolder);
  if (steps.empty()) return UndoEnd::NothingRecorded;
  if (GameRunsIn(gameFolder)) return UndoEnd::GameRuns;
  return TakeBack(gameFolder, steps, notTakenBack) ? UndoEnd::AllBack : UndoEnd::NotAllBack;
}
