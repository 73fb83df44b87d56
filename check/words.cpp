#include "check/words.h"

#include <cwchar>

namespace {

std::wstring List(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += (list.empty() ? L"" : L", ") + name;
  return list;
}

std::wstring Number(uint64_t n) { return std::to_wstring(n); }

// Where the loaders found here look; with none found, the folders every known kind searches.
std::wstring WhereLoadersLook(const std::vector<FoundLoader>& loaders) {
  std::wstring text;
  for (const FoundLoader& loader : loaders)
    text += (text.empty() ? L"" : L"; ") + loader.name + L" looks in " + FoldersSearchedText(loader.kind, loader.settings);
  return text.empty() ? L"loaders look in " + FoldersSearchedText(LoaderKind::Other, LoaderSettings{}) : text;
}

std::wstring FolderShown(const std::wstring& folder) { return folder.empty() ? std::wstring(L"the game folder") : folder; }

std::wstring VersionShown(const std::wstring& version) {
  return version.empty() ? std::wstring(L"of an unknown version") : version;
}

// The running game's copies: "Glowmarkers 1.2.0 from scripts\Glowmarkers.asi and ...".
std::wstring RunningHas(const Verdict& v) {
  std::wstring has = L"The running game has ";
  for (size_t i = 0; i + 1 < v.names.size(); i += 2)
    has += (i == 0 ? L"" : L" and ") + (L"Glowmarkers " + VersionShown(v.names[i]) + L" from " + v.names[i + 1]);
  return has;
}

// What leads a routine away from Glowmarkers' hook.
std::wstring Redirector(const Verdict& v) {
  switch (v.redirect) {
    case Redirect::OutsideModules: return L"another mod (code outside any module)";
    case Redirect::AnotherMod: return L"another mod (" + v.other + L")";
    case Redirect::IntoACopysData: return L"a jump into " + v.other + L" that is not its hook (its header or data)";
    case Redirect::IntoACopyNotStarted: return L"a jump into " + v.other + L" that is not its hook (a copy mapped without being started)";
  }
  return L"";
}

// Why the running game's copy draws nothing, and what to do about it.
std::wstring WhyNothing(const Verdict& cause) {
  std::wstring where = cause.source.line > 0 ? Where(cause.source) : cause.file;
  switch (cause.kind) {
    case VerdictKind::CauseNotTheBuild: return L"the game in memory is not the 1.0 US build, so Glowmarkers changes nothing in it";
    case VerdictKind::CauseOff: return L"Enabled=0 in " + where + (cause.flag ? L" (changed since the game started)" : L"");
    case VerdictKind::CauseChanged:
      return cause.file + L" was changed after the game started; the game read it as it was then (Enabled=0?)";
    default: return L"its routines were taken back or never patched (another mod?)";
  }
}

std::wstring VersionText(uint64_t version) {
  wchar_t text[32];
  swprintf(text, 32, L"%u.%u.%u", static_cast<unsigned>(version >> 32), static_cast<unsigned>(version >> 16 & 0xFFFF),
           static_cast<unsigned>(version & 0xFFFF));
  return text;
}

std::wstring CopyVersion(const std::wstring& version) {
  std::wstring text = L"Glowmarkers " + VersionShown(version);
  if (version != GLOWMARKERS_VERSION_W) text += L" (this check is " GLOWMARKERS_VERSION_W L")";
  return text;
}

// A finding's first clause, for the line to send in.
std::wstring FirstClause(const std::wstring& what) {
  size_t end = std::min(what.find(L": "), what.find(L"; "));
  return end == std::wstring::npos ? what : what.substr(0, end);
}

const wchar_t* ShownWords(Overruled by) {
  switch (by) {
    case Overruled::ByTheBuildInMemory: return L"the running game is the 1.0 US build in memory";
    case Overruled::ByACopyLoaded: return L"the running game has Glowmarkers loaded";
    case Overruled::ByBothDrawn: return L"the running game draws both kinds of marker with Glowmarkers";
    case Overruled::No: break;
  }
  return L"";
}

// A finding kind's name, as the report counts findings of one kind: "value", "off", ...
const wchar_t* KindName(SettingsFindingKind kind) {
  switch (kind) {
    case SettingsFindingKind::Unreadable: return L"unreadable";
    case SettingsFindingKind::Huge: return L"huge";
    case SettingsFindingKind::Encoding: return L"encoding";
    case SettingsFindingKind::Document: return L"document";
    case SettingsFindingKind::Mark: return L"mark";
    case SettingsFindingKind::ZeroByte: return L"nul";
    case SettingsFindingKind::Heading: return L"heading";
    case SettingsFindingKind::Outside: return L"outside";
    case SettingsFindingKind::Bare: return L"bare";
    case SettingsFindingKind::Nameless: return L"nameless";
    case SettingsFindingKind::Unknown: return L"unknown";
    case SettingsFindingKind::Later: return L"later";
    case SettingsFindingKind::Twice: return L"twice";
    case SettingsFindingKind::Unread: return L"unread";
    case SettingsFindingKind::OneLine: return L"oneline";
    case SettingsFindingKind::Words: return L"words";
    case SettingsFindingKind::Value: return L"value";
    case SettingsFindingKind::Off: return L"off";
    case SettingsFindingKind::Range: return L"range";
    case SettingsFindingKind::More: return L"more";
  }
  return L"";
}

// Where a file that is no sound Windows program goes wrong.
std::wstring Damage(PeFault fault) {
  switch (fault) {
    case PeFault::NoMzHeader: return L"it is not a Windows program (no MZ header)";
    case PeFault::CutInItsHeaders: return L"it is cut short inside its headers";
    case PeFault::NotAWindowsProgram: return L"it is not a 32-bit Windows program";
    case PeFault::DamagedSectionTable: return L"its section table is damaged";
    case PeFault::CutInItsSectionTable: return L"it is cut short inside its section table";
    case PeFault::CutInItsSections: return L"it is cut short: a download that did not finish, or a damaged file";
    case PeFault::None: break;
  }
  return L"";
}

// Control characters shown by name or number: a report never carries them raw.
std::wstring Printable(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\0') {
      out += L"<NUL>";
    } else if ((c < 0x20 && c != L'\t') || c == 0x7F) {
      wchar_t code[8];
      swprintf(code, 8, L"<%02X>", static_cast<unsigned>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring CutText(const std::wstring& text) {
  const size_t longest = 60;
  if (text.size() <= longest) return Printable(text);
  return Printable(text.substr(0, longest - 3)) + L"...";
}

std::wstring Int(long long n) { return std::to_wstring(n); }

// The settings' names, by the plug-in's own table: "Enabled, ShowRaceArrow, ...".
std::wstring SettingNames() {
  std::wstring names;
  for (const SettingKey& key : SettingKeys) names += (names.empty() ? L"" : L", ") + std::wstring(key.name);
  return names;
}

// What to write for a key whose value is not read as meant.
std::wstring Advice(const SettingKey& key) {
  std::wstring name = key.name;
  return key.level != nullptr ? L"write " + SettingValuesText(key) + L", say " + name + L"=" + Int(key.fallback)
                              : L"write " + name + L"=" + Int(key.highest) + L" (on) or " + name + L"=" + Int(key.lowest) + L" (off)";
}

const wchar_t* KindsWords(MarkerKinds kinds) {
  switch (kinds) {
    case MarkerKinds::Markers3D: return L"3D markers";
    case MarkerKinds::Checkpoints: return L"checkpoints";
    case MarkerKinds::Both: break;
  }
  return L"both kinds of marker";
}

// What a line is about when its verdict names no file.
std::wstring Subject(const Verdict& v) {
  if (!v.file.empty()) return v.file;
  switch (v.room) {
    case CheckRoom::RunningGame: return L"running game";
    case CheckRoom::Loaders: return L".asi loader";
    case CheckRoom::Copies: return L"game folder";
    default: return L"";
  }
}

// What the verdicts of each room say, before the running game had its word.
VerdictWords OfTheFolder(const Verdict& v, const std::wstring& f) {
  switch (v.kind) {
    case VerdictKind::NotAGameFolder:
      if (v.other.empty())
        return {f, L"missing: this is not a GTA San Andreas folder, and none stands just above or below it",
                L"check the folder that holds gta_sa.exe (drop that folder onto GlowmarkersPreview.exe)"};
      return {f, L"missing: this is not the game folder; the game folder is " + v.other,
              L"check that one: drop " + v.other + L" onto GlowmarkersPreview.exe"};
    default: break;
  }
  return {f, L""};
}

VerdictWords OfTheRunningGame(const Verdict& v, const std::wstring& f) {
  switch (v.kind) {
    case VerdictKind::OtherGameRuns: return {f, L"a game runs from another folder, " + v.other + L": it is not this folder's game"};
    case VerdictKind::MoreOtherGames: return {f, L"and " + Number(v.number) + L" more games from other folders"};
    case VerdictKind::GameNotReadable:
      return {f, L"gta_sa.exe (process " + Number(v.number) +
                     L") runs from this folder, but this check may not read it: the game runs as administrator or as another "
                     L"user. Start the check the way you start the game, as administrator, to see what it loaded; until then "
                     L"the folder's files tell"};
    case VerdictKind::GameEnded:
      return {f, L"gta_sa.exe (process " + Number(v.number) + L") ended while it was read: the folder's files tell"};
    case VerdictKind::SeveralGamesOfFolder:
      return {f, Number(v.number) + L" games run from this folder; this reads the one started last, process " + Number(v.second)};
    case VerdictKind::RunningHasNoCopy:
      return {L"", L"The running game has not loaded Glowmarkers (" +
                       (v.loader.empty() ? std::wstring(L"it has no .asi loader of this folder loaded")
                                         : L"its .asi loader is " + v.loader) +
                       L"). What follows is what this folder's files say about why."};
    case VerdictKind::RunningDrawsBoth: return {L"", RunningHas(v) + L", and it draws both kinds of marker."};
    case VerdictKind::RunningDrawsOne:
      return {L"", RunningHas(v) + L", and it draws " + (v.flag ? L"3D markers" : L"checkpoints") + L", but " +
                       (v.number != 0 ? Redirector(v) + L" redirects " : std::wstring(L"the game draws its own ")) +
                       (v.flag ? L"checkpoints." : L"3D markers.")};
    case VerdictKind::RunningRedirected: return {L"", RunningHas(v) + L" loaded, but " + Redirector(v) + L" redirects " + KindsWords(v.kinds) + L"."};
    case VerdictKind::RunningDrawsNothing:
      return {L"", RunningHas(v) + L" loaded, but it draws nothing, and the game draws its own markers: " +
                       (v.because.empty() ? std::wstring() : WhyNothing(v.because[0])) + L"."};
    case VerdictKind::RunningLoader:
      return {f, v.loader.empty() ? std::wstring(L"no .asi loader of this folder is loaded in it; something else loaded Glowmarkers")
                                  : L"its .asi loader is " + v.loader};
    default: break;
  }
  return {f, L""};
}

VerdictWords OfTheRunningCause(const Verdict& v, const std::wstring& f) {
  switch (v.kind) {
    case VerdictKind::CauseRedirected: {
      std::wstring todo = v.redirect == Redirect::AnotherMod
                              ? L"take " + v.other + L" out of the game folder (or turn off what it does to markers), then restart the game"
                          : v.redirect == Redirect::OutsideModules
                              ? L""
                              : L"restart the game; if this is said again, another mod moves Glowmarkers' jump: take out the mods "
                                L"that change markers one at a time";
      return {f, Redirector(v) + L" redirects " + KindsWords(v.kinds) + L", which Glowmarkers would draw", todo};
    }
    case VerdictKind::CauseNotTheBuild:
    case VerdictKind::CauseOff:
    case VerdictKind::CauseChanged:
    case VerdictKind::CauseUnpatched: {
      std::wstring todo = v.kind == VerdictKind::CauseOff
                              ? L"set Enabled=1 in " + (v.source.line > 0 ? Where(v.source) : f) + L", then restart the game"
                          : v.kind == VerdictKind::CauseChanged ? L"restart the game: it reads " + f + L" only as it starts"
                                                                : L"";
      return {f, L"the running game's copy " + v.other + L" draws nothing: " + WhyNothing(v), todo};
    }
    default: break;
  }
  return {f, L""};
}

VerdictWords OfTheExecutable(const Verdict& v, const std::wstring& f) {
  switch (v.kind) {
    case VerdictKind::ExeIsFolder: return {f, L"is a folder, not the game's program", L"check the folder that holds the game's gta_sa.exe"};
    case VerdictKind::SteamBuild:
      return {f, L"this is the Steam build of GTA San Andreas, which Glowmarkers does not patch: the game draws its own markers",
              L"use the game with the 1.0 US executable (gta_sa.exe) to see Glowmarkers' markers"};
    case VerdictKind::RunsAsAdministrator:
      return {f, L"is set to \"Run as administrator\" in its compatibility settings: the game runs elevated, so Windows keeps "
                 L"no VirtualStore copy of its files, and it reads the settings file beside Glowmarkers.asi. Start this check as "
                 L"administrator too, to read the running game"};
    case VerdictKind::UsBuild: return {f, L"GTA San Andreas 1.0 US, the build Glowmarkers draws in"};
    case VerdictKind::NoUsSignature:
      return {f, L"no 1.0 US signature in the file: another build of the game (1.0 EU, 1.01, Steam, ...), or an executable "
                 L"that unpacks its code only when it runs. Glowmarkers patches only 1.0 US, and decides again in memory "
                 L"when the game starts; in any other build the game draws its own markers",
              L"use the 1.0 US executable, or start the game to see whether Glowmarkers draws"};
    case VerdictKind::ExeBroken:
      if (v.exeFault == ExeFault::NoProcessor)
        return {f, L"not the game: its header names no processor, and Windows starts no such program",
                L"use the game's own 32-bit gta_sa.exe (1.0 US)"};
      if (v.exeFault == ExeFault::OtherProcessor)
        return {f, L"not the 32-bit game: a program for another processor (64-bit, say)", L"use the game's own 32-bit gta_sa.exe (1.0 US)"};
      return {f, L"damaged: " + Damage(v.damage), L"reinstall or restore gta_sa.exe"};
    case VerdictKind::ExeUnreadable:
      return {f, L"cannot be read: " + ReadErrorText(static_cast<unsigned long>(v.number)),
              v.number == ERROR_ACCESS_DENIED
                  ? L"give your user the right to read gta_sa.exe (Properties, Security), or start the check as administrator"
              : v.number == ERROR_SHARING_VIOLATION || v.number == ERROR_LOCK_VIOLATION
                  ? L"close the program that holds it (an installer, an antivirus scan, an editor), and check again"
                  : L"check that the drive can be read, and check again"};
    default: break;
  }
  return {f, L""};
}

VerdictWords OfTheLoaders(const Verdict& v, const std::wstring& f) {
  switch (v.kind) {
    case VerdictKind::VorbisFileMissing:
      return {f,
              v.flag ? L"missing, and the game does not start without it: vorbisHooked.dll beside it is the game's own file that "
                       L"the classic .asi loader keeps when it takes its place, so the loader was removed (an antivirus does this)"
                     : L"missing, and the game does not start without it",
              v.flag ? L"install the .asi loader again (or rename vorbisHooked.dll back to vorbisFile.dll)"
                     : L"restore vorbisFile.dll from the game's files, or install an .asi loader"};
    case VerdictKind::LoaderFileBroken: {
      std::wstring what = WhatTheFileIs(v.module, v.number);
      std::wstring todo = v.module == ModuleKind::OtherProcessor ? L"get the 32-bit (Win32, x86) download of the loader"
                          : f == L"vorbisFile.dll" ? L"restore vorbisFile.dll from the game's files, or install the .asi loader again"
                                                   : L"download it again, or delete " + f;
      if (v.flag) return {f, what + L". The game loads " + f + L" as it starts, and with this file it does not start", todo};
      return {f, what + L", so it loads nothing", todo};
    }
    case VerdictKind::NotALoader:
      return {f, v.flag ? L"the game's own file, not an .asi loader"
                        : L"not an .asi loader (it looks for no .asi files): a graphics mod or another DLL under that name"};
    case VerdictKind::LoaderNotLoaded:
      if (v.names.empty())
        return {f, L"an .asi loader, but this gta_sa.exe loads none of the names loaders take, so it loads nothing",
                L"use the game's own gta_sa.exe (1.0 US), which loads dinput8.dll and vorbisFile.dll"};
      return {f, L"an .asi loader under a name that gta_sa.exe does not load, so it loads nothing (the game loads " + List(v.names) + L")",
              L"rename it to " + v.other};
    case VerdictKind::ClassicWithoutHooked:
      return {f,
              L"the classic .asi loader, which loads the game's own vorbisFile.dll, kept as vorbisHooked.dll, by name; "
              L"vorbisHooked.dll is missing, so it loads no plug-in and the game's audio calls go nowhere",
              L"install the loader again with its vorbisHooked.dll, or use a loader that needs no other file (Ultimate ASI "
              L"Loader as vorbisFile.dll or dinput8.dll)"};
    case VerdictKind::HookedBroken:
      return {f,
              WhatTheFileIs(v.module, v.number) + L". The classic .asi loader in vorbisFile.dll loads this file, the game's own "
                                                  L"vorbisFile.dll, before anything else; as it cannot, the loader loads no plug-in "
                                                  L"and the game's audio calls go nowhere",
              L"put the game's own vorbisFile.dll there as vorbisHooked.dll again (it comes with the loader's zip), or use a "
              L"loader that needs no other file (Ultimate ASI Loader as dinput8.dll)"};
    case VerdictKind::LoaderWorks:
      return {f, std::wstring(L"an .asi loader (it looks for *.asi files)") +
                     (v.number != 0 ? L", Ultimate ASI Loader " + VersionText(v.number) : L"") +
                     (v.flag ? L", with the game's own file kept as vorbisHooked.dll" : L"")};
    case VerdictKind::FromScriptsOnly:
      return {f, L"loads plug-ins from scripts\\ and plugins\\ only, not from the game folder (LoadFromScriptsOnly=1 in " +
                     Where(v.source) + L")"};
    case VerdictKind::SecondUltimateLoader:
      return {f, L"a second Ultimate ASI Loader: " + v.other + L" starts first (the game loads it first), and of these loaders "
                 L"only the first to start loads plug-ins; this one only stands in for " + f +
                 (v.flag ? L", so with " + v.other + L" loading none, none load" : L"")};
    case VerdictKind::IdleLoaderBesideOther:
    case VerdictKind::IdleLoader: {
      std::wstring key = v.setting.substr(0, v.setting.find(L'='));
      std::wstring in = v.source.file.empty() ? L"" : L" in " + Where(v.source);
      std::wstring why = v.setting + in +
                         (key == L"LoadFromAPI" ? L", a function gta_sa.exe never calls (or one the loader does not watch), and "
                                                  L"the loader loads plug-ins only when the game calls it"
                                                : L"");
      if (v.kind == VerdictKind::IdleLoaderBesideOther)
        return {f, L"an .asi loader that loads no plug-in (" + why + L"); " + v.other + L" loads them"};
      return {f, L"an .asi loader that loads no plug-in: " + why,
              (key == L"LoadFromAPI" ? L"delete the line LoadFromAPI" : L"set " + key + L"=1") + in};
    }
    case VerdictKind::SavedTwiceBesideLoader: {
      size_t open = f.rfind(L" (");
      return {f, L"a second download of the .asi loader " + v.other + L" (a browser adds \"" + f.substr(open + 1, f.size() - open - 5) +
                     L"\"); the game never loads this name, and it changes nothing"};
    }
    case VerdictKind::SavedTwice:
      return {f, L"an .asi loader saved under the name a browser gives a second download: the game loads " + v.other + L", never \"" +
                     f + L"\", so it loads nothing",
              L"rename it to " + v.other};
    case VerdictKind::MisplacedLoader: {
      std::wstring what = L"an .asi loader in a folder of plug-ins: the game loads it only from the game folder";
      if (v.rank == VerdictRank::Note) return {f, what + L"; it changes nothing here"};
      return {f, what, L"move " + f + L" into the game folder"};
    }
    case VerdictKind::NoLoaderFound:
      return {f, L"none found in the game folder (no DLL that looks for .asi files under any of the names loaders take: " +
                     List(v.names) + L"), so nothing loads Glowmarkers.asi",
              L"install an .asi loader in the game folder"};
    default: break;
  }
  return {f, L""};
}

VerdictWords OfTheCopies(const Verdict& v, const std::wstring& f) {
  auto settingIn = [&] { return v.setting + L" in " + Where(v.source); };
  switch (v.kind) {
    case VerdictKind::LoadedAgainstRules:
      return {f, L"loaded in the running game, although this check's reading of the folder says nothing loads it"};
    case VerdictKind::NotLoadedAgainstRules: return {f, L"not loaded in the running game, although the rules say it loads"};
    case VerdictKind::SameNameLoaded:
      return {f, L"not a second copy: the classic .asi loader loads plug-ins by their name, and Windows hands back the " + v.other +
                     L" it loaded first under that name"};
    case VerdictKind::FoundInTheGameFolder:
      return {f, L"not loaded itself: the classic .asi loader loads plug-ins by their bare name, and Windows looks in the game "
                 L"folder first, where it finds " + v.other + L", so that one loads in its place"};
    case VerdictKind::Overloaded:
      return {f, L"taken from " + v.other + L": " + v.loader +
                     L" loads a file of the game folder from its update folder when one of that name stands there"};
    case VerdictKind::ExcludedBesideOther:
      return {f, L"is not loaded: " + Where(v.source) + L", names it under [excludes], which passes a name over once: " + v.other +
                     L" loads in its place"};
    case VerdictKind::Excluded:
      return {f, L"is not loaded: " + Where(v.source) + L", names it under [excludes]",
              L"delete the line " + f.substr(f.rfind(L'\\') + 1) + L" below [excludes] in " + v.source.file};
    case VerdictKind::LoadsFromVersion:
      return {f,
              v.loader + L" loads it only from Ultimate ASI Loader " + VersionText(v.number) + L" on, " +
                  (v.flag ? L"which loads what LoadExtraPlugins names" : L"which searches the folders right below scripts\\ and plugins\\") +
                  L"; this " + v.loader + L" tells no version, and an older one does not load it",
              L"move it into scripts\\ (every version loads it there)"};
    case VerdictKind::ModSkippedByModloader:
      return {f, L"is not loaded: " + settingIn() + L" has modloader skip the mod " + v.other,
              L"change that line in " + v.source.file + L" (or move Glowmarkers.asi into the game folder's scripts folder)"};
    case VerdictKind::ModloaderMissing:
      return {f,
              L"nothing loads it: modloader is not installed (no modloader.asi in the game folder" +
                  std::wstring(v.flag ? L", and no loader here loads modloader\\modloader.asi" : L"") + L")",
              L"install modloader, or move Glowmarkers.asi into the game folder or its scripts folder"};
    case VerdictKind::NotLoadedInDllMain:
      return {f, L"not loaded: " + settingIn() + L" has " + v.loader + L" load plug-ins inside its start, where it never sets up " +
                     FolderShown(v.other) + L"; the other copy loads"};
    case VerdictKind::KeptOutBySetting:
      return {f,
              L"is not loaded: " + settingIn() + L" keeps " + (v.loader.empty() ? std::wstring(L"the loader") : v.loader) + L" out of " +
                  FolderShown(v.other) + L" (" + WhereLoadersLook(v.looking) + L")",
              L"move it into " + v.names[0] + L"\\, or change that line"};
    case VerdictKind::NotSearched:
      return {f, L"no .asi loader here looks in " + FolderShown(v.other) + L" (" + WhereLoadersLook(v.looking) + L"), so it does not load",
              L"move it into scripts\\"};
    case VerdictKind::NotPluginBesideCopy:
    case VerdictKind::NotPlugin: {
      std::wstring what = L"is not the Glowmarkers plug-in: " +
                          (v.module == ModuleKind::Dll32 ? std::wstring(L"a DLL, but not Glowmarkers (its version resource names no Glowmarkers)")
                                                         : WhatTheFileIs(v.module, v.number));
      if (v.kind == VerdictKind::NotPluginBesideCopy) return {f, what + L"; a loader fails to load it and goes on, and " + v.other + L" loads"};
      return {f, what, L"delete it and download Glowmarkers.asi again"};
    }
    case VerdictKind::MoreNotPlugins:
      return {f, Number(v.number) + L" more files named Glowmarkers that are not the plug-in, like the ones above, are not listed",
              L"delete them and download Glowmarkers.asi again"};
    case VerdictKind::WalkCut:
      return {f, L"the walk of its folders stopped at its bounds (" + Number(v.number) + L" files and folders listed, " + Number(v.second) +
                     L" .asi files read, at most " + Number(v.third) + L" seconds): what lies beyond was not looked at (" +
                     Number(v.fourth) + L" copies found so far)"};
    case VerdictKind::StillInZip:
      return {f, L"Glowmarkers.asi is still inside this zip, and a loader loads only the files beside it",
              L"open the zip and copy Glowmarkers.asi out of it into scripts\\"};
    case VerdictKind::NoCopy:
      return {f, L"no copy where .asi loaders look (" + WhereLoadersLook(v.looking) + L")",
              L"copy Glowmarkers.asi into the game folder's scripts folder"};
    case VerdictKind::OneCopy: return {f, L"the one copy: " + CopyVersion(v.version)};
    case VerdictKind::SeveralCopies: {
      std::wstring list;
      const size_t listed = 10;
      for (size_t i = 0; i + 1 < v.names.size() && i < 2 * listed; i += 2)
        list += (list.empty() ? L"" : L", ") + v.names[i] + L" (" + CopyVersion(v.names[i + 1]) + L")";
      if (v.number > listed) list += L" and " + Number(v.number - listed) + L" more";
      return {f,
              Number(v.number) + L" copies: " + list +
                  L". All of them load, each with the Glowmarkers.ini beside it, and the settings you edit may not be the ones that show",
              L"keep one copy and delete the others"};
    }
    default: break;
  }
  return {f, L""};
}

VerdictWords OfTheSettings(const Verdict& v, const std::wstring& f) {
  switch (v.kind) {
    case VerdictKind::SettingsPathTooLong:
      return {f,
              L"is not read: its path is " + Number(v.number) +
                  L" characters long, and Glowmarkers reads its settings by the first 259 of them, from \"" + v.other + L"\"",
              L"move the game to a folder with a shorter path"};
    case VerdictKind::NotTheFileRead:
      return {f,
              L"is not the file the game reads: the game folder is under Program Files, where Windows keeps what the game writes "
              L"in the VirtualStore, and from then on the game reads that copy, " + v.other + L". Edits to " + f + L" do nothing",
              L"edit " + v.other + L", or move the game out of Program Files (started as administrator, the game reads " + f +
                  L" again, not the copy)"};
    case VerdictKind::NotThereYetStored:
      return {f, L"not there yet; the game folder is under Program Files, so Windows puts the file Glowmarkers writes at the first "
                 L"start in the VirtualStore, " + v.other + L", and the game reads it there"};
    case VerdictKind::NotThereYet: return {f, L"not there yet; Glowmarkers writes it with the defaults at the first start"};
    case VerdictKind::SettingsIsFolder:
      return {f, L"is a folder, so Glowmarkers can neither write nor read its settings and uses the defaults", L"delete the folder " + f};
    case VerdictKind::ReadUntilStored:
      return {f, L"the game folder is under Program Files: the game reads this file as long as Windows keeps no copy of it in the "
                 L"VirtualStore (" + v.other + L")"};
    case VerdictKind::RunningReadsChanged:
      return {f, L"the running game's copy " + v.other + L" reads this file, but it was changed after the game started: the game "
                 L"draws with the values it had then. Restart the game to see the ones below"};
    case VerdictKind::RunningReads: return {f, L"the running game's copy " + v.other + L" reads this file, and draws with the values below"};
    case VerdictKind::SettingsTaken: return {f, L"Glowmarkers takes " + SettingsValuesText(v.values)};
    case VerdictKind::SettingsLine: {
      VerdictWords words = SettingsFindingWords(v.finding);
      return {Where(v.source), words.what, words.todo};
    }
    case VerdictKind::OffBesideAnotherCopy:
      return {Where(v.source), L"Enabled=0: this copy is off, and another copy loads and draws the markers",
              L"keep one copy and delete the other"};
    case VerdictKind::MisnamedSettings: {
      const wchar_t* why[] = {L" (Windows hides the .txt at the end of the name)", L" (Windows hides the second .ini at the end of the name)",
                              L", not a text file of another name"};
      std::wstring read = List(v.names);
      std::wstring todo = v.flag ? L"rename it to Glowmarkers.ini" + std::wstring(v.second != 0 ? L", in place of the Glowmarkers.ini there" : L"")
                          : read.empty() ? std::wstring(L"rename it to Glowmarkers.ini and keep it beside Glowmarkers.asi")
                                         : L"make your changes in " + read + L", or rename this file to Glowmarkers.ini there";
      return {f,
              L"is not read: Glowmarkers reads only a file named Glowmarkers.ini" + std::wstring(why[v.number % 3]) +
                  (v.flag ? L", here " + v.other : read.empty() ? L"" : L", beside each copy: " + read),
              todo};
    }
    case VerdictKind::StraySettings:
      return {f, L"is not read: each copy of Glowmarkers reads the Glowmarkers.ini beside itself, here " + List(v.names),
              L"make your changes in " + List(v.names) + L", or delete this file"};
    default: break;
  }
  return {f, L""};
}

// Each kind has its words in one room's function; the others say nothing of it.
VerdictWords Say(const Verdict& v) {
  const std::wstring f = Subject(v);
  for (VerdictWords (*of)(const Verdict&, const std::wstring&) :
       {OfTheFolder, OfTheRunningGame, OfTheRunningCause, OfTheExecutable, OfTheLoaders, OfTheCopies, OfTheSettings}) {
    VerdictWords words = of(v, f);
    if (!words.what.empty()) return words;
  }
  return {f, L""};
}

// The part of the line to send in that one disagreement between the running game and the rules says.
std::wstring RuleGoneWrong(const Verdict& v) {
  switch (v.kind) {
    case VerdictKind::LoadedAgainstRules: return L"loaded, rules said not: " + v.file;
    case VerdictKind::NotLoadedAgainstRules: return L"not loaded, rules said loaded: " + v.file;
    default: {
      VerdictWords said = Say(v);
      return L"runs, rules said " + said.file + L": " + FirstClause(said.what);
    }
  }
}

}  // namespace

std::wstring ReadErrorText(unsigned long error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return L"another program holds it open and lets no one read it (error " + std::to_wstring(error) + L")";
    case ERROR_ACCESS_DENIED: return L"this user may not read it (error " + std::to_wstring(error) + L", access denied)";
    default: return L"error " + std::to_wstring(error);
  }
}

std::wstring Where(const SettingSource& source) {
  if (source.file.empty()) return L"";
  return source.file + (source.line > 0 ? L", line " + std::to_wstring(source.line) : L"");
}

std::wstring WhatTheFileIs(ModuleKind kind, uint64_t size) {
  switch (kind) {
    case ModuleKind::Empty: return L"0 bytes, no DLL at all";
    case ModuleKind::NotWindows: return L"no Windows DLL at all (a web page or a text saved under the name?)";
    case ModuleKind::CutShort: return L"cut short (" + std::to_wstring(size) + L" bytes): a download that did not finish";
    case ModuleKind::OtherProcessor: return L"a 64-bit DLL, which the 32-bit game cannot load";
    case ModuleKind::Other: return L"a Windows program, but no DLL";
    case ModuleKind::Unreadable: return L"cannot be read";
    case ModuleKind::Dll32: break;
  }
  return L"a 32-bit DLL";
}

std::wstring FoldersSearchedText(LoaderKind kind, const LoaderSettings& settings) {
  if (kind == LoaderKind::Classic && settings.classicExclusive == 0) return L"scripts\\gta_sa\\ only (loadplugins=0 in scripts\\gta_sa\\settings.ini)";
  std::vector<SearchedFolder> folders = FoldersSearched(kind, settings);
  std::wstring text;
  for (size_t i = 0; i < folders.size(); ++i)
    text += (i == 0 ? L"" : i + 1 == folders.size() ? L" and " : L", ") +
            (folders[i].folder.empty() ? std::wstring(L"the game folder") : folders[i].folder + L"\\");
  if (!folders.empty() && folders.back().below)
    text += folders.back().belowFrom != 0 ? L" and, from version " + VersionText(folders.back().belowFrom) + L" on, the folders right below them"
                                          : std::wstring(L" and the folders right below them");
  return text.empty() ? std::wstring(L"no folder (it loads no plug-in)") : text;
}

std::wstring QuoteLine(const std::wstring& text) { return L"\"" + CutText(text) + L"\""; }

std::wstring SettingsValuesText(const PluginSettingsRecord& values) {
  std::wstring switches, colour;
  for (const SettingKey& key : SettingKeys)
    if (key.onOff != nullptr)
      switches += (switches.empty() ? L"" : L", ") + std::wstring(key.name) + L"=" + std::to_wstring(values.*key.onOff);
    else
      colour += (colour.empty() ? L"" : L", ") + std::to_wstring(values.*key.level);
  return switches + L", colour " + colour;
}

std::wstring SettingValuesText(const SettingKey& key) {
  if (key.onOff != nullptr) return std::to_wstring(key.lowest) + L" (off) or " + std::to_wstring(key.highest) + L" (on)";
  return L"a whole number from " + std::to_wstring(key.lowest) + L" to " + std::to_wstring(key.highest);
}

VerdictWords SettingsFindingWords(const SettingsFinding& f) {
  const wchar_t* const wineReads = L" (Wine, which runs this check, reads it: the values it takes above are Wine's)";
  const std::wstring shown = QuoteLine(f.text);
  const SettingKey* key = f.key >= 0 && f.key < SettingKeyCount ? &SettingKeys[f.key] : nullptr;
  const std::wstring name = key != nullptr ? key->name : L"";
  const std::wstring isOff = f.flag ? L", so Glowmarkers is off" : L"";
  switch (f.kind) {
    case SettingsFindingKind::Unreadable:
      return {L"", L"cannot be read: " + ReadErrorText(f.error) + L". Glowmarkers cannot read it either, so every setting takes its default",
              f.error == ERROR_ACCESS_DENIED ? L"give your user the right to read the file, or delete it (Glowmarkers writes a fresh one)"
                                             : L"close the program that holds it (an editor, a sync or backup tool), then check again"};
    case SettingsFindingKind::Huge:
      return {L"", L"is " + Int(f.number) + L" bytes long, where a settings file has a few hundred: only its first " +
                       Int(static_cast<long long>(LargestSettingsLookedAt)) +
                       L" bytes are checked. Windows reads all of it each time Glowmarkers asks for a setting, at every start of "
                       L"the game, and that takes Windows' time and memory, not this check's",
              L"delete it: Glowmarkers writes a fresh one with the defaults at the next start"};
    case SettingsFindingKind::Encoding:
      return {L"",
              f.flag ? L"the file is saved as UTF-16 BE (so Notepad calls it), and Windows does not read such a file: every setting "
                       L"takes its default" + std::wstring(f.wine ? wineReads : L"")
                     : L"the file is saved as UTF-16 without the mark Notepad writes first, and Windows does not read such a file: "
                       L"every setting takes its default",
              L"save it in Notepad as ANSI or UTF-8"};
    case SettingsFindingKind::Document:
      return {L"",
              L"is a WordPad document (rich text), not the plain text Glowmarkers reads: its settings stand among formatting "
              L"codes, and Windows takes the codes for part of the lines",
              L"open it in Notepad and save it there, or in WordPad choose Save as, Plain text document, and keep the name "
              L"Glowmarkers.ini"};
    case SettingsFindingKind::Mark:
      return {L"",
              L"the file is saved as \"UTF-8 with BOM\", which puts an invisible mark first, right before [Glowmarkers]: Windows "
              L"reads the mark as part of the heading, so that section is lost and its settings take their defaults" +
                  std::wstring(f.wine ? wineReads : L""),
              L"save it in Notepad as UTF-8 (not UTF-8 with BOM) or ANSI, or put a comment line (; ...) first"};
    case SettingsFindingKind::ZeroByte:
      if (f.form == SettingsForm::InHeading)
        return {L"", shown + L" holds a zero byte (NUL), which Notepad does not show; Windows reads the heading only up to it, as the "
                             L"section [" + CutText(f.section) + L"]" +
                         (f.flag ? L", not [Glowmarkers], so the lines below it are not read" : L""),
                L"delete the line and type it again: [Glowmarkers]"};
      return {L"", shown + L" holds a zero byte (NUL), which Notepad does not show; Windows " +
                       (f.form == SettingsForm::InKey ? L"reads it as " + QuoteLine(f.value) : std::wstring(L"reads the line only up to it")),
              L"delete the line and type it again"};
    case SettingsFindingKind::Heading:
      if (f.form == SettingsForm::Unclosed)
        return {L"", shown + L" is no heading: it has no closing ']', so the lines below it are not in [Glowmarkers]",
                L"write the heading as [Glowmarkers]"};
      return {L"", shown + L" is read as the section [" + CutText(f.section) +
                       L"] (a heading runs to the last ']' of its line), not [Glowmarkers], so the lines below it are not read",
              L"write the heading alone on its line: [Glowmarkers]"};
    case SettingsFindingKind::Outside:
      return {L"", shown + L" stands " + (f.section.empty() ? L"before any section" : L"in section [" + CutText(f.section) + L"]") +
                       L", so Glowmarkers does not read it",
              f.flag ? L"move it below the line [Glowmarkers]" : L"delete it, or move it below [Glowmarkers]"};
    case SettingsFindingKind::Bare:
      if (f.form == SettingsForm::WithValue)
        return {L"", shown + L" has no '=' between the name and the value, so Glowmarkers reads the default " + Int(key->fallback) + L" for " + name,
                L"write it as " + name + L"=" + CutText(f.value)};
      return {L"", shown + L" has no '=' and a value after it, so it sets nothing", L"write it as " + name + L"=VALUE, or delete the line"};
    case SettingsFindingKind::Nameless:
      return {L"", shown + L" has no setting's name before its '=', so it sets nothing",
              L"write the name of a setting before the '=', or delete the line"};
    case SettingsFindingKind::Unknown:
      return {L"", shown + L" is not a setting of Glowmarkers and does nothing",
              !f.meant.empty() ? L"did you mean " + f.meant + L"? Write " + f.meant + L" in its place"
                               : L"delete it; the settings are " + SettingNames()};
    case SettingsFindingKind::Later:
      return {L"", shown + L" is not read: only the first [Glowmarkers] section counts", L"move it into the first [Glowmarkers] section"};
    case SettingsFindingKind::Twice:
      return {L"", name + L" is given more than once; line " + Int(f.number) + L" counts and this one does nothing", L"keep one " + name + L" line"};
    case SettingsFindingKind::Unread:
      if (f.form == SettingsForm::NoValue)
        return {L"", shown + L" has no value; Glowmarkers uses the default " + Int(key->fallback), L"write a value, or delete the line"};
      return {L"", shown + L" is not read by Windows; Glowmarkers uses the default " + Int(key->fallback), Advice(*key)};
    case SettingsFindingKind::OneLine: {
      std::wstring names, lines = name + L"=" + Int(f.read);
      for (const std::wstring& setting : f.settings) {
        names += (names.empty() ? L"" : L", ") + setting.substr(0, setting.find(L'='));
        lines += L", " + setting;
      }
      return {L"", shown + L" holds several settings, but Windows takes one a line: Glowmarkers reads " + name + L" as " + Int(f.read) +
                       L", and " + names + L" on this line are not read",
              L"put each on a line of its own: " + lines};
    }
    case SettingsFindingKind::Words:
      return {L"", shown + L": Glowmarkers reads " + Int(f.read) + L" and Windows ignores the rest (\"" + CutText(f.value) + L"\")"};
    case SettingsFindingKind::Value:
      if (f.form == SettingsForm::LeadingZeros)
        return {L"", shown + L" is longer than Windows reads of a value (it takes only the first characters), so Glowmarkers reads it as " +
                         Int(f.read) + isOff,
                L"write it without the leading zeros: " + name + L"=" + Int(f.number)};
      return {L"", shown +
                       (f.form == SettingsForm::NotWhole ? L" is not a whole number"
                        : f.form == SettingsForm::TooLong ? L" does not fit in 32 bits"
                                                          : L" is read otherwise than written") +
                       L"; Glowmarkers reads it as " + Int(f.read) + isOff,
              Advice(*key)};
    case SettingsFindingKind::Off:
      return {L"", L"Enabled=0: Glowmarkers is off here and the game draws its own markers", L"set Enabled=1"};
    case SettingsFindingKind::Range:
      return {L"", shown + L" is outside " + Int(key->lowest) + L".." + Int(key->highest) + L"; Glowmarkers uses " +
                       Int(f.read < key->lowest ? key->lowest : key->highest),
              L"write " + SettingValuesText(*key)};
    case SettingsFindingKind::More:
      return {L"", Int(f.number) + L" more lines like the ones above (" + KindName(f.counted) + L") are not listed",
              L"mend the lines above, then check again"};
  }
  return {L"", L""};
}

VerdictWords WordsOf(const Verdict& v) {
  VerdictWords words = Say(v);
  if (v.overruled != Overruled::No) {
    words.what += std::wstring(L" (so this check reads it, yet ") + ShownWords(v.overruled) + L": the running game is right)";
    words.todo.clear();
  }
  return words;
}

std::wstring CheckingLine(const std::wstring& folder) {
  return L"Glowmarkers " GLOWMARKERS_VERSION_W L": checking the game folder " + folder;
}

std::wstring PressEnterLine() { return L"Press Enter to close."; }

std::wstring CannotCheckLine(CannotCheck why, const std::wstring& folder, unsigned long error, const std::wstring& what) {
  switch (why) {
    case CannotCheck::IsAFile:
      return L"cannot check: " + folder + L" is a file, not a folder. Drop the game folder (the one that holds gta_sa.exe)";
    case CannotCheck::NoFolder: return L"cannot check: there is no folder " + folder;
    case CannotCheck::Unreadable: return L"cannot check: the folder cannot be read (error " + std::to_wstring(error) + L")";
    case CannotCheck::TooManyFolders: return L"cannot check: give one game folder at most (GlowmarkersPreview.exe --check [FOLDER])";
    case CannotCheck::CheckFailed: return L"cannot check: the check itself failed (" + what + L")";
  }
  return L"cannot check";
}

std::vector<std::wstring> ReportLines(const FolderJudgement& judgement, bool holdsAGame) {
  std::vector<std::wstring> lines;
  for (const Verdict& v : judgement.verdicts) {
    VerdictWords words = WordsOf(v);
    switch (v.rank) {
      case VerdictRank::Said: lines.push_back(words.what); break;
      case VerdictRank::Ok: lines.push_back(L"ok       " + words.file + L": " + words.what); break;
      case VerdictRank::Note: lines.push_back(L"note     " + words.file + L": " + words.what); break;
      case VerdictRank::Problem:
        lines.push_back(L"PROBLEM  " + words.file + L": " + words.what);
        lines.push_back(L"         what to do: " + words.todo);
        break;
    }
  }
  const RunningVerdict& running = judgement.running;
  if (!judgement.rulesWrong.empty()) {
    lines.push_back(L"The running game did otherwise than this folder's files say, and the running game is right. Please send "
                    L"this line in on the Issues page of the Glowmarkers repository, so that the check learns it:");
    std::wstring line;
    for (const Verdict& v : judgement.rulesWrong) line += (line.empty() ? L"" : L"; ") + RuleGoneWrong(v);
    lines.push_back(L"  Glowmarkers " GLOWMARKERS_VERSION_W L" check: loader " +
                    (running.loaderLoaded.empty() ? std::wstring(L"none loaded") : running.loaderLoaded) + L"; " + line);
  }
  if (judgement.problems == 0) {
    lines.push_back(running.drawsBoth ? L"Everything looks right: the running game draws the markers with Glowmarkers."
                                      : L"Everything looks right: start the game, and Glowmarkers draws the markers.");
  } else {
    std::wstring firstTodo = WordsOf(judgement.verdicts[judgement.firstProblem]).todo;
    if (judgement.problems == 1)
      lines.push_back(L"Next: " + firstTodo + L". Then run the check again.");
    else
      lines.push_back(L"Next: mend the " + std::to_wstring(judgement.problems) + L" problems above, starting with the first (" +
                      firstTodo + L"). Then run the check again.");
    if (!running.read && holdsAGame)
      lines.push_back(L"Start the game, then run the check: while the game runs, the check tells what it really loaded.");
  }
  return lines;
}
