#include <algorithm>
#include <cwchar>

#include "check/lower.h"
#include "mend/mends.h"

namespace {

// A version as the copies tell it, "1.2.0", for comparing: each part a number.
std::vector<unsigned long> VersionParts(const std::wstring& version) {
  std::vector<unsigned long> parts;
  const wchar_t* at = version.c_str();
  while (*at != L'\0') {
    wchar_t* end = nullptr;
    parts.push_back(wcstoul(at, &end, 10));
    if (end == at) break;
    at = *end == L'.' ? end + 1 : end;
    if (*end != L'.') break;
  }
  return parts;
}

bool AnyCopyLoads(const FolderJudgement& judgement) {
  for (const Verdict& v : judgement.verdicts)
    if (v.kind == VerdictKind::OneCopy || v.kind == VerdictKind::SeveralCopies) return true;
  return false;
}

// A file under a loader's name stands in the game folder.
bool LoaderNameTaken(const FolderFacts& facts, const std::wstring& name) {
  for (const LoaderFileFacts& file : facts.loaderFiles)
    if (Lower(file.name) == Lower(name)) return true;
  return false;
}

// The settings file beside a copy, when there is one: it goes where the copy goes.
bool SettingsBeside(const FolderFacts& facts, const std::wstring& folder) {
  for (const SettingsFileFacts& s : facts.settingsFiles)
    if (Lower(s.folder) == Lower(folder)) return s.attributes != INVALID_FILE_ATTRIBUTES && !(s.attributes & FILE_ATTRIBUTE_DIRECTORY);
  return false;
}

Mend Of(MendKind kind, const Verdict& v) {
  Mend mend;
  mend.kind = kind;
  mend.mends = v.kind;
  mend.verdictFile = v.file;
  return mend;
}

// A copy no loader looks at, into the folder to advise: scripts\, or the one a loader's setting
// leaves it, with the settings file beside it when it has one.
std::vector<Mend> MoveCopy(const FolderFacts& facts, const Verdict& v, const std::wstring& into) {
  if (Lower(FolderOf(v.file)) == Lower(into + L"\\")) return {};
  Mend mend = Of(MendKind::MoveCopy, v);
  mend.moves.push_back({v.file, into + L"\\" + FileName(v.file)});
  if (SettingsBeside(facts, FolderOf(v.file))) mend.moves.push_back({FolderOf(v.file) + L"Glowmarkers.ini", into + L"\\Glowmarkers.ini"});
  return {mend};
}

}  // namespace

std::vector<Mend> MendsOf(const FolderFacts& facts, const FolderJudgement& judgement) {
  std::vector<Mend> mends;
  bool copyMoved = false;
  const bool anyLoads = AnyCopyLoads(judgement);
  for (const Verdict& v : judgement.verdicts) {
    if (v.rank != VerdictRank::Problem) continue;
    switch (v.kind) {
      // A copy where no loader looks, and none where one does: the first of them moves, into
      // the folder its verdict advises (scripts\, which every version searches, for the others).
      case VerdictKind::NotSearched:
      case VerdictKind::KeptOutBySetting:
      case VerdictKind::LoadsFromVersion:
      case VerdictKind::ModloaderMissing:
      case VerdictKind::ModSkippedByModloader:
        if (!anyLoads && !copyMoved) {
          const KeptOut* kept = std::get_if<KeptOut>(&v.record);
          for (const Mend& mend : MoveCopy(facts, v, kept != nullptr ? kept->advised : L"scripts")) mends.push_back(mend);
          copyMoved = !mends.empty() && mends.back().kind == MendKind::MoveCopy;
        }
        break;
      // Of several copies, the newest version stays where the loader looks first; the others
      // leave, each with a settings file that no copy left reads.
      case VerdictKind::SeveralCopies: {
        const std::vector<Copy>& copies = RecordIn<VerdictKind::SeveralCopies>(v).copies;
        // A mend changes the game folder only: a copy outside it is the player's to move.
        if (std::any_of(copies.begin(), copies.end(), [](const Copy& c) { return OutsideTheGameFolder(c.relative); })) break;
        size_t keep = 0;
        for (size_t i = 1; i < copies.size(); ++i)
          if (VersionParts(copies[i].version) > VersionParts(copies[keep].version)) keep = i;
        Mend mend = Of(MendKind::SetAsideCopies, v);
        mend.keep = copies[keep].relative;
        for (size_t i = 0; i < copies.size(); ++i) {
          if (i == keep) continue;
          mend.setAside.push_back(copies[i].relative);
          // The kept copy still reads the settings file of its own folder; any other goes once.
          const std::wstring folder = FolderOf(copies[i].relative), ini = folder + L"Glowmarkers.ini";
          bool readStill = Lower(folder) == Lower(FolderOf(copies[keep].relative));
          bool goesAlready = std::find(mend.setAside.begin(), mend.setAside.end(), ini) != mend.setAside.end();
          if (!readStill && !goesAlready && SettingsBeside(facts, folder)) mend.setAside.push_back(ini);
        }
        mends.push_back(mend);
        break;
      }
      case VerdictKind::SettingsLine: {
        const SettingsLineFound& line = RecordIn<VerdictKind::SettingsLine>(v);
        const SettingsFinding& f = line.finding;
        // A misspelt name, with the one it means: written as that.
        if (f.kind == SettingsFindingKind::Unknown && !f.meant.empty() && f.line > 0) {
          Mend mend = Of(MendKind::RenameKey, v);
          mend.pluginFolder = line.copyFolder;
          mend.settingsFile = line.line.file;
          mend.line = line.line.line;
          mend.change = {f.meant, 0};
          mend.written = f.text;
          mends.push_back(mend);
          break;
        }
        if (f.key < 0 || f.key >= SettingKeyCount) break;
        const SettingKey& key = SettingKeys[f.key];
        Mend mend = Of(MendKind::SetSetting, v);
        mend.pluginFolder = line.copyFolder;
        mend.settingsFile = line.line.file;
        mend.line = line.line.line;
        // Enabled=0, or a value the plug-in reads as off where the player wrote something else.
        if (f.kind == SettingsFindingKind::Off || (f.kind == SettingsFindingKind::Value && f.flag)) {
          mend.change = {key.name, 1};
        } else if (f.kind == SettingsFindingKind::Range) {
          // The value the plug-in uses now: the line reads as it draws.
          mend.change = {key.name, f.read < key.lowest ? key.lowest : key.highest};
        } else {
          break;
        }
        mends.push_back(mend);
        break;
      }
      case VerdictKind::MisnamedSettings: {
        const Misnamed& m = RecordIn<VerdictKind::MisnamedSettings>(v);
        if (!m.besideACopy || m.iniStands) break;
        Mend mend = Of(MendKind::RenameSettings, v);
        mend.moves.push_back({v.file, m.ini});
        mends.push_back(mend);
        break;
      }
      case VerdictKind::SavedTwice: {
        const std::wstring& meant = RecordIn<VerdictKind::SavedTwice>(v).meant;
        if (LoaderNameTaken(facts, meant)) break;
        Mend mend = Of(MendKind::RenameLoader, v);
        mend.moves.push_back({v.file, meant});
        mends.push_back(mend);
        break;
      }
      case VerdictKind::MisplacedLoader: {
        if (LoaderNameTaken(facts, FileName(v.file))) break;
        Mend mend = Of(MendKind::MoveLoader, v);
        mend.moves.push_back({v.file, FileName(v.file)});
        mends.push_back(mend);
        break;
      }
      default: break;  // what cannot be mended here: the words say what to do
    }
  }
  return mends;
}

bool MendsVerdictStands(const Mend& mend, const FolderJudgement& judgement) {
  for (const Verdict& v : judgement.verdicts) {
    if (v.rank != VerdictRank::Problem) continue;
    // A settings line stands when its line says the same again; another line of the file is another verdict.
    if (mend.kind == MendKind::SetSetting || mend.kind == MendKind::RenameKey) {
      if (v.kind == mend.mends && LineCited(v).line == mend.line && Lower(LineCited(v).file) == Lower(mend.settingsFile)) return true;
      continue;
    }
    if (v.kind == mend.mends && Lower(v.file) == Lower(mend.verdictFile)) return true;
    // A file moved where a problem is found again.
    for (const FileMove& move : mend.moves)
      if (Lower(v.file) == Lower(move.to) && RoomOf(v.kind) == RoomOf(mend.mends)) return true;
  }
  return false;
}
