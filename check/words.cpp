/*
 * Turns what the check found into the English a player reads: a single verdict into its subject,
 * statement and advice, and a whole judgement into the lines of a report. ReportLines and
 * FirstThingToDo ask WordsOf, which has Say choose the words by the verdict's kind and then
 * adjusts them where the running game overrules the verdict. Say draws its details from the record
 * stored with the verdict, and leaves findings in a settings file to SettingsFindingWords. Nothing
 * is kept between calls. Advice is worded without a full stop, because the callers build it into
 * longer sentences.
 */
#include "check/words.h"

#include <cwchar>

#include "check/lower.h"

namespace {

// What to do where the game's own vorbisFile.dll, kept as vorbisHooked.dll, cannot load.
const wchar_t RestoreHookedTodo[] =
    L"put the game's own vorbisFile.dll there as vorbisHooked.dll again (it comes with the loader's zip), or use a loader that "
    L"needs no other file (Ultimate ASI Loader as dinput8.dll)";


// An empty vector gives an empty text, not a placeholder. The misnamed-settings words in Say rely
// on that: they test the joined text to learn whether any copy loads.
std::wstring List(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += (list.empty() ? L"" : L", ") + name;
  return list;
}

std::wstring Number(uint64_t n) { return std::to_wstring(n); }

// A list of folders below the game folder: "the game folder, scripts\ and plugins\".
std::wstring FolderList(const std::vector<SearchedFolder>& folders) {
  // The separator depends on the position: nothing before the first folder, " and " before the
  // last, a comma before those between. For "", scripts and plugins, i = 0 adds "the game folder",
  // i = 1 adds ", scripts\" and i = 2 adds " and plugins\". With two folders the second is the
  // last, so no comma appears. An empty list gives an empty text, which LooksText tests for.
  std::wstring text;
  for (size_t i = 0; i < folders.size(); ++i)
    text += (i == 0 ? L"" : i + 1 == folders.size() ? L" and " : L", ") +
            (folders[i].folder.empty() ? std::wstring(L"the game folder") : folders[i].folder + L"\\");
  return text;
}

// An empty folder means the game folder itself. Unlike FolderList this adds no backslash after a
// name, so the two read differently for the same folder: "scripts" here, "scripts\" there.
std::wstring FolderShown(const std::wstring& folder) { return folder.empty() ? std::wstring(L"the game folder") : folder; }

// Worded to follow "Glowmarkers ", so that a copy without a version still makes a sentence:
// "Glowmarkers of an unknown version".
std::wstring VersionShown(const std::wstring& version) {
  return version.empty() ? std::wstring(L"of an unknown version") : version;
}

// The running game's copies: "Glowmarkers 1.2.0 from scripts\Glowmarkers.asi and ...".
std::wstring RunningHas(const RunningCopies& running) {
  // The text stops without a full stop or a verb for what the copies do, because each caller goes
  // on from there with ", and it draws ..." or " loaded, but ...". Copies after the first are
  // joined by " and " throughout, so three of them read "A and B and C".
  std::wstring has = L"The running game has ";
  for (size_t i = 0; i < running.copies.size(); ++i)
    has += (i == 0 ? L"" : L" and ") + (L"Glowmarkers " + VersionShown(running.copies[i].version) + L" from " + running.copies[i].file);
  return has;
}

// What leads a routine away from Glowmarkers' hook.
std::wstring Redirector(const Redirection& by) {
  // Gives a noun phrase that callers put before " redirects ". JudgeRunningGame fills by.into only
  // where the jump ends in a module, so the wording for code outside any module must not use it:
  // there is no file to name.
  switch (by.how) {
    case Redirect::OutsideModules: return L"another mod (code outside any module)";
    case Redirect::AnotherMod: return L"another mod (" + by.into + L")";
    case Redirect::IntoACopysData: return L"a jump into " + by.into + L" that is not its hook (its header or data)";
    case Redirect::IntoACopyNotStarted: return L"a jump into " + by.into + L" that is not its hook (a copy mapped without being started)";
  }
  // Reached only by a value that is none of the cases above. Leaving out a default case lets a
  // compiler that warns about unhandled enum values point here when a new one is added.
  return L"";
}

// The version is packed into one number: the first part from bit 32 up, the second in bits 16 to
// 31, the third in bits 0 to 15. So 0x0000000300020001 reads "3.2.1". Shifts bind tighter than &,
// so the middle part is shifted down first and masked after.
std::wstring VersionText(uint64_t version) {
  // Large enough for the widest result: ten digits for the first part, five for each of the other
  // two, two dots and the terminating zero make 23 characters.
  wchar_t text[32];
  swprintf(text, 32, L"%u.%u.%u", static_cast<unsigned>(version >> 32), static_cast<unsigned>(version >> 16 & 0xFFFF),
           static_cast<unsigned>(version & 0xFFFF));
  return text;
}

// The remark about this check's own version appears whenever the two differ, and an unknown
// version counts as different. The version macro is a wide string literal, joined to its
// neighbours as the code is compiled, while the comparison above it is one of contents, since its
// left side is a std::wstring.
std::wstring CopyVersionText(const std::wstring& version) {
  std::wstring text = L"Glowmarkers " + VersionShown(version);
  if (version != GLOWMARKERS_VERSION_W) text += L" (this check is " GLOWMARKERS_VERSION_W L")";
  return text;
}


// Supplies the middle of WordsOf's remark, after "yet " and before ": the running game is right".
// WordsOf handles ChangedAfterTheStart and No before it asks, so those two have no words here; a
// new reason needs some, or the remark has a hole in it.
const wchar_t* ShownWords(Overruled by) {
  switch (by) {
    case Overruled::ByTheBuildInMemory: return L"the running game is the 1.0 US build in memory";
    case Overruled::ByACopyLoaded: return L"the running game has Glowmarkers loaded";
    case Overruled::ByBothDrawn: return L"the running game draws both kinds of marker with Glowmarkers";
    case Overruled::ChangedAfterTheStart: break;
    case Overruled::No: break;
  }
  return L"";
}

// A finding kind's name, as the report counts findings of one kind: "value", "off", ...
const wchar_t* FindingKindName(SettingsFindingKind kind) {
  // Used for the closing line of a long run of findings, where SettingsFindingWords puts the name
  // of the counted kind in parentheses. A kind without a name here would leave them empty: "12
  // more lines like the ones above () are not listed".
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
  // Follows "damaged: " in the words for a broken gta_sa.exe. PeFault::None has no text, so
  // callers must hold a real fault before asking, or their sentence ends after the colon.
  switch (fault) {
    case PeFault::NoMzHeader: return L"it is not a Windows program (no MZ header)";
    case PeFault::CutInItsHeaders: return L"it is cut short inside its headers";
    case PeFault::NotAWindowsProgram: return L"it is not a 32-bit Windows program";
    case PeFault::DamagedSectionTable: return L"its section table is damaged";
    case PeFault::CutInItsSectionTable: return L"it is cut short inside its section table";
    case PeFault::CutInItsSections: return L"it is cut short: a download that did not finish, or a damaged file";
    case PeFault::AlignmentNotAPowerOfTwo:
      return L"its headers give its sections an alignment that is no power of two, and Windows does not start it";
    case PeFault::FileAlignmentAboveSections:
      return L"its headers align its sections in the file more widely than in memory, and Windows does not start it";
    case PeFault::ImageSmallerThanItsHeaders: return L"its headers give it a size smaller than the headers, and Windows does not start it";
    case PeFault::ImageSmallerThanItsSections:
      return L"its headers give it a size smaller than its sections take, and Windows does not start it";
    case PeFault::SectionsOutOfOrder: return L"its sections overlap or stand out of order, and Windows does not start it";
    case PeFault::None: break;
  }
  return L"";
}

// Control characters shown by name or number: a report never carries them raw.
std::wstring Printable(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    // A std::wstring can hold a zero character in its middle, and raw it would end the text early
    // for code that treats it as a C string. It is tested before the range below, which would
    // match it too and show it as <00>.
    if (c == L'\0') {
      out += L"<NUL>";
    } else if ((c < 0x20 && c != L'\t') || c == 0x7F) {
      // The characters that get here are below 0x20 or exactly 0x7F, so two hex digits are enough:
      // "<1F>" and its terminating zero take five of the eight places. A tab is let through as it
      // is.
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
  // The limit counts characters of the original text. A line of 60 is shown whole; one of 61 keeps
  // its first 57 and gains "...", 60 again. The cut comes before Printable so that a shown code
  // such as <NUL> is never split, which also means the result can be longer than 60 once
  // characters are replaced: 59 letters and one zero byte make 64.
  const size_t longest = 60;
  if (text.size() <= longest) return Printable(text);
  return Printable(text.substr(0, longest - 3)) + L"...";
}

// Signed, where Number takes an unsigned value: this one also shows values read from a settings
// file, and a value below a setting's range, such as -5, has to keep its minus.
std::wstring Int(long long n) { return std::to_wstring(n); }

// The settings' names, by the plug-in's own table: "Enabled, ShowRaceArrow, ...".
std::wstring SettingNames() {
  std::wstring names;
  // Walking the table keeps this list in step with the settings that exist: a key added to
  // SettingKeys appears here without a change. The std::wstring around the name is needed, since
  // the separator before it is a plain pointer and two pointers cannot be added.
  for (const SettingKey& key : SettingKeys) names += (names.empty() ? L"" : L", ") + std::wstring(key.name);
  return names;
}

// What to write for a key whose value is not read as meant.
std::wstring Advice(const SettingKey& key) {
  // A key has either a level or an on/off member, and the level decides the wording. A level key
  // with a range of 0 to 255 and a default of 90 would read "write a whole number from 0 to 255,
  // say NAME=90". An on/off key with 0 and 1 reads "write Enabled=1 (on) or Enabled=0 (off)". The
  // numbers come from the table, so advice and accepted range agree.
  std::wstring name = key.name;
  return key.level != nullptr ? L"write " + SettingValuesText(key) + L", say " + name + L"=" + Int(key.fallback)
                              : L"write " + name + L"=" + Int(key.highest) + L" (on) or " + name + L"=" + Int(key.lowest) + L" (off)";
}

// Both leaves the switch and takes the text after it, which is therefore also the answer for a
// value that is none of the three.
const wchar_t* KindsWords(MarkerKinds kinds) {
  switch (kinds) {
    case MarkerKinds::Markers3D: return L"3D markers";
    case MarkerKinds::Checkpoints: return L"checkpoints";
    case MarkerKinds::Both: break;
  }
  return L"both kinds of marker";
}


// Why the running game's copy draws nothing, or leaves a kind of marker to the game.
std::wstring WhyNothing(const Verdict& cause) {
  // The pointer is null when the verdict carries another type of record. The Off and Changed cases
  // below use it without a test, which holds because WhyALoadedCopyDrawsNothing makes both with a
  // CopyCause; code that makes these kinds elsewhere must do the same. The default case takes any
  // other verdict and so tests the pointer first.
  const CopyCause* copy = std::get_if<CopyCause>(&cause.record);
  switch (cause.kind) {
    case VerdictKind::CauseNotTheBuild: return L"the game in memory is not the 1.0 US build, so Glowmarkers changes nothing in it";
    case VerdictKind::CauseOff:
      return L"Enabled=0 in " + (copy->line.line > 0 ? Where(copy->line) : cause.file) +
             (copy->changedSinceTheStart ? L" (changed since the game started)" : L"");
    case VerdictKind::CauseChanged:
      // The question mark is deliberate. This kind is made only after the test for Enabled=0 has
      // failed, so the file as it is now does not turn Glowmarkers off, and what it held when the
      // game read it can no longer be seen.
      return cause.file + (copy->gone ? L" was deleted" : L" was changed") + L" after the game started; the game read it as it was then (Enabled=0?)";
    default:
      // A cause that names one kind of marker comes from a game in which Glowmarkers still draws
      // the other, so the sentence speaks of that one routine. Without this branch the report
      // would say that both routines were lost right after saying that one of them draws.
      if (copy != nullptr && copy->kinds != MarkerKinds::Both)
        return std::wstring(L"its routine for ") + KindsWords(copy->kinds) + L" was taken back or never patched (another mod?)";
      return L"its routines were taken back or never patched (another mod?)";
  }
}

// The folders a loader searches, in a player's words.
std::wstring LooksText(const LoaderLooks& looks) {
  // This answer comes before the folder list is looked at, because such a loader searches the one
  // folder whatever the list holds.
  if (looks.onlyItsExclusiveFolder) return L"scripts\\gta_sa\\ only (loadplugins=0 in scripts\\gta_sa\\settings.ini)";
  std::wstring text = FolderList(looks.folders);
  const std::vector<SearchedFolder>& folders = looks.folders;
  if (!folders.empty() && folders.back().below)
    text += folders.back().belowFrom != 0 ? L" and, from version " + VersionText(folders.back().belowFrom) + L" on, the folders right below them"
                                          : std::wstring(L" and the folders right below them");
  // A loader with no folders gets words of its own, since "looks in " followed by nothing would
  // read as a broken line.
  return text.empty() ? std::wstring(L"no folder (it loads no plug-in)") : text;
}

// Where the loaders found here look; with none found, the folders every known kind searches.
std::wstring WhereLoadersLookText(const std::vector<LoaderLooks>& looking) {
  // Loaders are parted by semicolons because the folder lists inside already use commas. An entry
  // without a name speaks for loaders in general and takes the plural, "loaders look in ..."; a
  // named one takes the singular, "dinput8.dll looks in ...".
  std::wstring text;
  for (const LoaderLooks& looks : looking)
    text += (text.empty() ? L"" : L"; ") + (looks.loader.empty() ? std::wstring(L"loaders") : looks.loader) +
            (looks.loader.empty() ? L" look in " : L" looks in ") + LooksText(looks);
  return text;
}

// A loader's setting as its file has it: "LoadPlugins=0", "IgnoreMods: Glow*".
std::wstring SettingText(const CitedSetting& cited) {
  // Settings written as a key and a value are joined by "="; those that are an entry in a list
  // follow a colon, as in "IgnoreMods: Glow*". For Priority the cited value is the name of the
  // entry, so "=0" is added here. LoadPlugins and loadplugins are two settings with separate enum
  // values, told apart by their spelling.
  switch (cited.setting) {
    case LoaderSetting::LoadPlugins: return L"LoadPlugins=" + cited.value;
    case LoaderSetting::LoadFromScriptsOnly: return L"LoadFromScriptsOnly=" + cited.value;
    case LoaderSetting::LoadRecursively: return L"LoadRecursively=" + cited.value;
    case LoaderSetting::DontLoadFromDllMain: return L"DontLoadFromDllMain=" + cited.value;
    case LoaderSetting::LoadFromApi: return L"LoadFromAPI=" + cited.value;
    case LoaderSetting::ClassicLoadPlugins: return L"loadplugins=" + cited.value;
    case LoaderSetting::IgnoreAllMods: return L"IgnoreAllMods=" + cited.value;
    case LoaderSetting::IgnoreAllFiles: return L"IgnoreAllFiles=" + cited.value;
    case LoaderSetting::ExcludeAllMods: return L"ExcludeAllMods=" + cited.value;
    case LoaderSetting::IgnoreMods: return L"IgnoreMods: " + cited.value;
    case LoaderSetting::ExclusiveMods: return L"ExclusiveMods: " + cited.value;
    case LoaderSetting::IgnoreFiles: return L"IgnoreFiles: " + cited.value;
    case LoaderSetting::Priority: return L"Priority: " + cited.value + L"=0";
    case LoaderSetting::LoadExtraPlugins: return L"LoadExtraPlugins=" + cited.value;
  }
  return cited.value;
}

// What to write in place of a setting that keeps a loader from loading plug-ins.
std::wstring SettingTodo(const CitedSetting& cited) {
  switch (cited.setting) {
    case LoaderSetting::LoadFromApi: return L"delete the line LoadFromAPI";
    // A value of one's own replaces the default, so modloader has to be named again in it. The
    // advice adds to the end of the line, with the separator in front, so that the files already
    // listed there stay.
    case LoaderSetting::LoadExtraPlugins: return L"add |modloader\\modloader.asi to the end of the line LoadExtraPlugins";
    case LoaderSetting::LoadPlugins: return L"set LoadPlugins=1";
    case LoaderSetting::ClassicLoadPlugins: return L"set loadplugins=1";
    case LoaderSetting::LoadFromScriptsOnly: return L"set LoadFromScriptsOnly=0";
    case LoaderSetting::LoadRecursively: return L"set LoadRecursively=1";
    case LoaderSetting::DontLoadFromDllMain: return L"set DontLoadFromDllMain=1";
    // These have no single value that is right for each player: the line may be a pattern or a
    // list that also serves other mods. They fall through to the general "change ..." with the
    // setting quoted as it stands.
    case LoaderSetting::IgnoreAllMods:
    case LoaderSetting::IgnoreAllFiles:
    case LoaderSetting::ExcludeAllMods:
    case LoaderSetting::IgnoreMods:
    case LoaderSetting::ExclusiveMods:
    case LoaderSetting::IgnoreFiles:
    case LoaderSetting::Priority: break;
  }
  return L"change " + SettingText(cited);
}

// What a line is about when its verdict names no file.
std::wstring Subject(const Verdict& v) {
  // A file always wins; otherwise the room that the kind belongs to supplies a general name. The
  // last three rooms have none and give an empty text. ReportLines also uses this in the line that
  // players send in, so a new wording here changes that line too.
  if (!v.file.empty()) return v.file;
  switch (RoomOf(v.kind)) {
    case CheckRoom::RunningGame: return L"running game";
    case CheckRoom::Loaders: return L".asi loader";
    case CheckRoom::Copies: return L"game folder";
    case CheckRoom::Folder:
    case CheckRoom::Executable:
    case CheckRoom::Settings: break;
  }
  return L"";
}

// Every kind's words, in one switch with no default: a kind without words does not build.
VerdictWords Say(const Verdict& v) {
  // Many sentences below name f in their text as well as in the first column. Each return gives
  // subject, statement and advice in that order; with two values the advice stays empty, which
  // suits verdicts that are not problems, as ReportLines prints advice under problems only.
  // RecordIn must be given the kind of its own case. Where kinds share a case, std::get names the
  // record type instead, and throws if the verdict was made with another one.
  const std::wstring f = Subject(v);
  switch (v.kind) {
    // The folder.
    case VerdictKind::NotAGameFolder: {
      const std::wstring& game = RecordIn<VerdictKind::NotAGameFolder>(v).gameFolder;
      // An empty gameFolder means that no game was found nearby either, so the advice can only
      // describe the right folder. When one was found, it is named and the player is told to check
      // that one.
      if (game.empty())
        return {f, L"missing: this is not a GTA San Andreas folder, and none stands just above or below it",
                L"check the folder that holds gta_sa.exe (drop that folder onto GlowmarkersPreview.exe)"};
      return {f, L"missing: this is not the game folder; the game folder is " + game,
              L"check that one: drop " + game + L" onto GlowmarkersPreview.exe"};
    }

    // The running game.
    case VerdictKind::OtherGameRuns:
      return {f, L"a game runs from another folder, " + RecordIn<VerdictKind::OtherGameRuns>(v).program + L": it is not this folder's game"};
    case VerdictKind::MoreOtherGames:
      // JudgeRunningGame lists the first ten games one by one and makes this verdict for the rest:
      // with 13 games there are ten lines and then "and 3 more games from other folders".
      return {f, L"and " + Number(RecordIn<VerdictKind::MoreOtherGames>(v).more) + L" more games from other folders"};
    case VerdictKind::GameNotReadable:
      // What to do stands inside the statement because JudgeRunningGame ranks this as a note, and
      // ReportLines prints no separate advice for notes.
      return {f, L"gta_sa.exe (process " + Number(RecordIn<VerdictKind::GameNotReadable>(v).processId) +
                     L") runs from this folder, but this check may not read it: the game runs as administrator or as another "
                     L"user. Start the check the way you start the game, as administrator, to see what it loaded; until then "
                     L"the folder's files tell"};
    case VerdictKind::GameEnded:
      return {f, L"gta_sa.exe (process " + Number(RecordIn<VerdictKind::GameEnded>(v).processId) +
                     L") ended while it was read: the folder's files tell"};
    case VerdictKind::SeveralGamesOfFolder: {
      const GamesOfFolder& games = RecordIn<VerdictKind::SeveralGamesOfFolder>(v);
      return {f, Number(static_cast<uint64_t>(games.games)) + L" games run from this folder; this reads the one started last, process " +
                     Number(games.processRead)};
    }
    case VerdictKind::CopyNeverStarted:
      return {f, L"mapped into the running game, but never started (its DllMain never ran): nothing of Glowmarkers runs there"};
    case VerdictKind::RunningHasNoCopy: {
      const std::wstring& loader = RecordIn<VerdictKind::RunningHasNoCopy>(v).loader;
      // The subject is empty and the text is a full sentence with capital and full stop, because
      // this is a Said verdict and ReportLines prints such a one bare, without label or subject.
      // The other opening lines about the running game are worded the same way.
      return {L"", L"The running game has not loaded Glowmarkers (" +
                       (loader.empty() ? std::wstring(L"it has no .asi loader of this folder loaded") : L"its .asi loader is " + loader) +
                       L"). What follows is what this folder's files say about why."};
    }
    case VerdictKind::RunningDrawsBoth:
      return {L"", RunningHas(RecordIn<VerdictKind::RunningDrawsBoth>(v)) + L", and it draws both kinds of marker."};
    case VerdictKind::RunningDrawsOne: {
      const RunningCopies& running = RecordIn<VerdictKind::RunningDrawsOne>(v);
      // The record names the kind that Glowmarkers draws, and the sentence ends with the opposite
      // one. With drawn at Markers3D and a redirection by x.asi it reads "..., and it draws 3D
      // markers, but another mod (x.asi) redirects checkpoints." Without a redirection the game
      // itself draws the other kind, and running.by is not looked at, since JudgeRunningGame
      // leaves it unset then.
      bool markers = running.drawn == MarkerKinds::Markers3D;
      return {L"", RunningHas(running) + L", and it draws " + (markers ? L"3D markers" : L"checkpoints") + L", but " +
                       (running.redirected ? Redirector(running.by) + L" redirects " : std::wstring(L"the game draws its own ")) +
                       (markers ? L"checkpoints." : L"3D markers.")};
    }
    case VerdictKind::RunningRedirected: {
      const RunningCopies& running = RecordIn<VerdictKind::RunningRedirected>(v);
      return {L"", RunningHas(running) + L" loaded, but " + Redirector(running.by) + L" redirects " + KindsWords(running.by.kinds) + L"."};
    }
    case VerdictKind::RunningDrawsNothing: {
      // JudgeRunningGame puts exactly one cause into because. The test for an empty list guards
      // the index, and the sentence then ends after its colon.
      const RunningCopies& running = RecordIn<VerdictKind::RunningDrawsNothing>(v);
      return {L"", RunningHas(running) + L" loaded, but it draws nothing, and the game draws its own markers: " +
                       (running.because.empty() ? std::wstring() : WhyNothing(running.because[0])) + L"."};
    }
    case VerdictKind::RunningLoader: {
      // This verdict is made only once a started copy has been found in the game. An empty name
      // therefore cannot mean that nothing loaded Glowmarkers, and the text says that something
      // else did.
      const std::wstring& loader = RecordIn<VerdictKind::RunningLoader>(v).loader;
      return {f, loader.empty() ? std::wstring(L"no .asi loader of this folder is loaded in it; something else loaded Glowmarkers")
                                : L"its .asi loader is " + loader};
    }

    // The running game's cause of drawing less or nothing.
    case VerdictKind::CauseRedirected: {
      const Redirection& by = RecordIn<VerdictKind::CauseRedirected>(v);
      // The advice depends on what can be named. A mod with a module is named and can be removed;
      // code outside any module has no file, so the player has to find it by trying. The last
      // branch serves both kinds of jump into a copy of Glowmarkers itself, into its data or into
      // a copy never started, where there is no foreign file to remove and a restart is the first
      // step.
      std::wstring todo =
          by.how == Redirect::AnotherMod
              ? L"take " + by.into + L" out of the game folder (or turn off what it does to markers), then restart the game"
          : by.how == Redirect::OutsideModules
              ? L"take out the mods that change markers one at a time, restarting the game each time, until the check says "
                L"Glowmarkers draws both kinds (a mod that runs code outside any module cannot be named)"
              : L"restart the game; if this is said again, another mod moves Glowmarkers' jump: take out the mods "
                L"that change markers one at a time";
      return {f, Redirector(by) + L" redirects " + KindsWords(by.kinds) + L", which Glowmarkers would draw", todo};
    }
    case VerdictKind::CauseNotTheBuild:
    case VerdictKind::CauseOff:
    case VerdictKind::CauseChanged:
    case VerdictKind::CauseUnpatched: {
      const CopyCause& cause = std::get<CopyCause>(v.record);
      // For the Off and Changed kinds f is the settings file, for the other two it is the copy, as
      // WhyALoadedCopyDrawsNothing passes them. That is why f may stand in the first two texts as
      // the file to edit or the file that is read, and must not be used so in the last two.
      std::wstring todo =
          v.kind == VerdictKind::CauseOff ? L"set Enabled=1 in " + (cause.line.line > 0 ? Where(cause.line) : f) + L", then restart the game"
          : v.kind == VerdictKind::CauseChanged ? L"restart the game: it reads " + f + L" only as it starts"
          : v.kind == VerdictKind::CauseNotTheBuild
              ? std::wstring(L"use the 1.0 US executable (gta_sa.exe): in any other build the game draws its own markers. A Steam, "
                             L"1.01 or later game needs a downgraded gta_sa.exe, one made into 1.0 US")
              : std::wstring(L"restart the game; if this is said again, another mod takes Glowmarkers' patches back: take out the "
                             L"mods that change markers one at a time");
      // With both kinds lost the line reads "the running game's copy X draws nothing: ..."; with
      // one kind it reads "the running game's copy X leaves checkpoints to the game: ...".
      // WhyNothing then gets this same verdict and words the part after the colon, choosing by the
      // same kinds field, so both halves agree.
      std::wstring what = cause.kinds == MarkerKinds::Both ? L" draws nothing: " : std::wstring(L" leaves ") + KindsWords(cause.kinds) + L" to the game: ";
      return {f, L"the running game's copy " + cause.copy + what + WhyNothing(v), todo};
    }
    case VerdictKind::CauseSystemLoader: {
      const SystemLoader& loader = RecordIn<VerdictKind::CauseSystemLoader>(v);
      // WINEDLLOVERRIDES takes the name of a DLL without its extension, so "dinput8.dll" becomes
      // "dinput8". A name without a dot stays whole, because substr up to npos takes all of it.
      // The value "n,b" means native first, then built-in, the same order that the winecfg choice
      // at the end of the advice names.
      std::wstring name = loader.name.substr(0, loader.name.rfind(L'.'));
      if (loader.underWine)
        return {f,
                L"the running game loaded Wine's own " + loader.name + L" (" + loader.path + L"), not the .asi loader " + loader.name +
                    L" of the game folder: Wine (or Proton) takes its own DLL of that name unless told otherwise",
                L"have Wine take the game folder's file: start the game with WINEDLLOVERRIDES=\"" + Lower(name) +
                    L"=n,b\" (in Steam, put WINEDLLOVERRIDES=\"" + Lower(name) + L"=n,b\" %command% into the game's launch options), "
                    L"or set " + loader.name + L" to \"native, then builtin\" in winecfg's Libraries"};
      return {f, L"the running game loaded " + loader.path + L", not the .asi loader " + loader.name + L" of the game folder",
              L"take " + loader.path + L" out of the way, or install the loader under another name the game loads (vorbisFile.dll)"};
    }
    case VerdictKind::CauseNotLoadedAgainstTheFiles: {
      const std::wstring& loader = RecordIn<VerdictKind::CauseNotLoadedAgainstTheFiles>(v).loader;
      return {f,
              L"this folder's files say Glowmarkers loads, yet the running game has not loaded it (" +
                  (loader.empty() ? std::wstring(L"it loaded no .asi loader of this folder") : L"its .asi loader is " + loader) + L")",
              L"restart the game; if this is said again, please send in this report on the Issues page of the Glowmarkers repository"};
    }

    // gta_sa.exe.
    case VerdictKind::ExeIsFolder: return {f, L"is a folder, not the game's program", L"check the folder that holds the game's gta_sa.exe"};
    case VerdictKind::SteamBuild:
      return {f, L"this is the Steam build of GTA San Andreas, which Glowmarkers does not patch: the game draws its own markers",
              L"use the game with the 1.0 US executable (gta_sa.exe) to see Glowmarkers' markers: a Steam game needs a "
              L"downgraded gta_sa.exe, one made into 1.0 US"};
    case VerdictKind::RunsAsAdministrator:
      return {f, L"is set to \"Run as administrator\" in its compatibility settings: the game runs elevated, so Windows keeps "
                 L"no VirtualStore copy of its files, and it reads the settings file beside Glowmarkers.asi. Start this check as "
                 L"administrator too, to read the running game"};
    case VerdictKind::UsBuild: return {f, L"GTA San Andreas 1.0 US, the build Glowmarkers draws in"};
    case VerdictKind::NoUsSignature:
      // A missing signature in the file does not settle the matter, since an executable may unpack
      // its code only as it runs. So the words leave room for the 1.0 US build, and the advice
      // offers starting the game as the second way to find out. The Steam build above is
      // recognised as such and gets a plain answer.
      return {f, L"no 1.0 US signature in the file: another build of the game (1.0 EU, 1.01, Steam, ...), or an executable "
                 L"that unpacks its code only when it runs. Glowmarkers patches only 1.0 US, and decides again in memory "
                 L"when the game starts; in any other build the game draws its own markers",
              L"use the 1.0 US executable (a Steam, 1.01 or later game needs a downgraded gta_sa.exe, one made into 1.0 US), "
              L"or start the game to see whether Glowmarkers draws"};
    case VerdictKind::ExeBroken: {
      // The two faults about the processor are taken first because they have their own advice, to
      // use the right executable. What is left is damage to the file, and only there does
      // exe.damage hold the detail that Damage puts into words.
      const ExeDamage& exe = RecordIn<VerdictKind::ExeBroken>(v);
      if (exe.fault == ExeFault::NoProcessor)
        return {f, L"not the game: its header names no processor, and Windows starts no such program",
                L"use the game's own 32-bit gta_sa.exe (1.0 US)"};
      if (exe.fault == ExeFault::OtherProcessor)
        return {f, L"not the 32-bit game: a program for another processor (64-bit, say)", L"use the game's own 32-bit gta_sa.exe (1.0 US)"};
      return {f, L"damaged: " + Damage(exe.damage), L"reinstall or restore gta_sa.exe"};
    }
    case VerdictKind::ExeUnreadable: {
      // ReadErrorText sorts the same Windows error codes into the same three groups to say what is
      // wrong, and here each group gets its advice. A code moved or added in one place has to
      // follow in the other, or statement and advice no longer match.
      unsigned long error = RecordIn<VerdictKind::ExeUnreadable>(v).error;
      return {f, L"cannot be read: " + ReadErrorText(error),
              error == ERROR_ACCESS_DENIED
                  ? L"give your user the right to read gta_sa.exe (Properties, Security), or start the check as administrator"
              : error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                  ? L"close the program that holds it (an installer, an antivirus scan, an editor), and check again"
                  : L"check that the drive can be read, and check again"};
    }

    // The .asi loaders.
    case VerdictKind::VorbisFileMissing: {
      // With vorbisHooked.dll still there, the game's own library is at hand under another name,
      // so renaming it back is enough to make the game start. Without it the file has to come from
      // outside the folder.
      bool hooked = RecordIn<VerdictKind::VorbisFileMissing>(v).hookedStands;
      return {f,
              hooked ? L"missing, and the game does not start without it: vorbisHooked.dll beside it is the game's own file that "
                       L"the classic .asi loader keeps when it takes its place, so the loader was removed (an antivirus does this)"
                     : L"missing, and the game does not start without it",
              hooked ? L"install the .asi loader again (or rename vorbisHooked.dll back to vorbisFile.dll)"
                     : L"restore vorbisFile.dll from the game's files, or install Silent's ASI Loader (its vorbisFile.dll and "
                       L"vorbisHooked.dll, from https://cookieplmonster.github.io/mods/gta-sa/#asiloader)"};
    }
    case VerdictKind::LoaderFileBroken: {
      const BrokenModule& broken = RecordIn<VerdictKind::LoaderFileBroken>(v);
      std::wstring what = WhatTheFileIs(broken.what, broken.size);
      // The name decides whether deleting may be advised: the game does not start without
      // vorbisFile.dll, so that file is to be restored, while another loader file can simply go.
      // The comparison is exact, including upper and lower case. A 64-bit file is tested first,
      // because downloading the same file again would not help.
      std::wstring todo = broken.what == ModuleKind::OtherProcessor ? L"get the 32-bit (Win32, x86) download of the loader"
                          : f == L"vorbisFile.dll" ? L"restore vorbisFile.dll from the game's files, or install the .asi loader again"
                                                   : L"download it again, or delete " + f;
      // A DLL that the program loads as it starts stops the whole game when it cannot be loaded.
      // The same broken file under a name that the game does not load at its start merely loads no
      // plug-ins.
      if (broken.gameLoadsItAtStart) return {f, what + L". The game loads " + f + L" as it starts, and with this file it does not start", todo};
      return {f, what + L", so it loads nothing", todo};
    }
    case VerdictKind::NotALoader:
      return {f, RecordIn<VerdictKind::NotALoader>(v).gamesOwnVorbisFile
                     ? L"the game's own file, not an .asi loader"
                     : L"not an .asi loader (it looks for no .asi files): a graphics mod or another DLL under that name"};
    case VerdictKind::LoaderNotLoaded: {
      const LoaderNameUnloaded& loader = RecordIn<VerdictKind::LoaderNotLoaded>(v);
      // When gta_sa.exe loads none of the names that loaders take, no new name would help, so the
      // advice turns to the executable. Otherwise the names it does load are listed and
      // loader.advised is the one to use.
      if (loader.gameLoads.empty())
        return {f, L"an .asi loader, but this gta_sa.exe loads none of the names loaders take, so it loads nothing",
                L"use the game's own gta_sa.exe (1.0 US), which loads dinput8.dll and vorbisFile.dll"};
      return {f, L"an .asi loader under a name that gta_sa.exe does not load, so it loads nothing (the game loads " + List(loader.gameLoads) + L")",
              L"rename it to " + loader.advised};
    }
    case VerdictKind::ClassicWithoutHooked:
      return {f,
              L"the classic .asi loader, which loads the game's own vorbisFile.dll, kept as vorbisHooked.dll, by name; "
              L"vorbisHooked.dll is missing, so it loads no plug-in and the game's audio calls go nowhere",
              L"install the loader again with its vorbisHooked.dll, or use a loader that needs no other file (Ultimate ASI "
              L"Loader as vorbisFile.dll or dinput8.dll)"};
    case VerdictKind::HookedBroken: {
      const BrokenModule& broken = RecordIn<VerdictKind::HookedBroken>(v);
      return {f,
              WhatTheFileIs(broken.what, broken.size) + L". The classic .asi loader in vorbisFile.dll loads this file, the game's own "
                                                        L"vorbisFile.dll, before anything else; as it cannot, the loader loads no plug-in "
                                                        L"and the game's audio calls go nowhere",
              RestoreHookedTodo};
    }
    case VerdictKind::HookedBrokenBesideUnknown: {
      // Says less than the case above on purpose. There the loader is known to be the classic one,
      // whose habit of loading this file first is known too, so the text can say that no plug-in
      // loads. Here the loader is of an unknown kind, and only the loss of the game's sound
      // library is stated.
      const BrokenModule& broken = RecordIn<VerdictKind::HookedBrokenBesideUnknown>(v);
      return {f,
              WhatTheFileIs(broken.what, broken.size) + L". vorbisFile.dll here is an .asi loader in the place of the game's own "
                                                        L"sound library, which loaders keep as vorbisHooked.dll; as this file cannot load, "
                                                        L"the game's audio calls have no library behind them",
              RestoreHookedTodo};
    }
    case VerdictKind::LoaderWorks: {
      // A version of 0 means that none was found, and then the text does not call the file an
      // Ultimate ASI Loader. Otherwise VersionText unpacks the number.
      const WorkingLoader& loader = RecordIn<VerdictKind::LoaderWorks>(v);
      return {f, std::wstring(L"an .asi loader (it looks for *.asi files)") +
                     (loader.version != 0 ? L", Ultimate ASI Loader " + VersionText(loader.version) : L"") +
                     (loader.withVorbisHooked ? L", with the game's own file kept as vorbisHooked.dll" : L"")};
    }
    case VerdictKind::FromScriptsOnly: {
      const SearchedBySetting& searched = RecordIn<VerdictKind::FromScriptsOnly>(v);
      return {f, L"loads plug-ins from " + FolderList(searched.folders) + L" only, not from the game folder (" + SettingText(searched.setting) +
                     L" in " + Where(searched.setting.source) + L")"};
    }
    case VerdictKind::SecondUltimateLoader: {
      // The order in which the loaders start decides everything here. If the first one loads no
      // plug-ins, this second one does not take over, so the text adds that none load; otherwise
      // it is harmless and that part is left out.
      const FirstLoader& first = RecordIn<VerdictKind::SecondUltimateLoader>(v);
      return {f, L"a second Ultimate ASI Loader: " + first.startsFirst + L" starts first (the game loads it first), and of these loaders "
                 L"only the first to start loads plug-ins; this one only stands in for " + f +
                 (first.loadsNone ? L", so with " + first.startsFirst + L" loading none, none load" : L"")};
    }
    case VerdictKind::IdleLoaderBesideOther:
    case VerdictKind::IdleLoader: {
      const ByLoaderSetting& idle = std::get<ByLoaderSetting>(v.record);
      // Empty when the setting has no file behind it, so that neither the reason nor the advice
      // ends in a dangling " in ". The same text is used for both below.
      std::wstring in = idle.setting.source.file.empty() ? L"" : L" in " + Where(idle.setting.source);
      // LoadFromAPI alone needs explaining; other settings speak for themselves. A dot in its
      // value is taken as the sign that a module's file name stands before the function, which
      // explains the failure differently from a function that the game never calls.
      std::wstring why = SettingText(idle.setting) + in +
                         (idle.setting.setting == LoaderSetting::LoadFromApi && idle.setting.value.find(L'.') != std::wstring::npos
                              ? L": with a module before the function, the loader waits for a call from that module, and counts "
                                L"only the calls of gta_sa.exe itself, so it never loads plug-ins"
                          : idle.setting.setting == LoaderSetting::LoadFromApi
                              ? L", a function gta_sa.exe never calls (or one the loader does not watch), and "
                                L"the loader loads plug-ins only when the game calls it"
                              : L"");
      // When another loader does the work there is nothing to mend, so this return gives no
      // advice. The one below is for a folder in which this idle loader matters, and it names the
      // change to make.
      if (v.kind == VerdictKind::IdleLoaderBesideOther)
        return {f, L"an .asi loader that loads no plug-in (" + why + L"); " + idle.loaderThatLoads + L" loads them"};
      return {f, L"an .asi loader that loads no plug-in: " + why, SettingTodo(idle.setting) + in};
    }
    case VerdictKind::SavedTwiceBesideLoader: {
      // Finds the mark a browser adds, and expects a name that has " (" in it and ends in a dot
      // and three letters. For "dinput8 (1).dll" open is 7 and the size 15, so 15 - 7 - 5 = 3
      // characters from position 8 are taken: "(1)". The 5 covers the blank and ".dll". The search
      // runs from the end, so an earlier bracket in the path does no harm.
      size_t open = f.rfind(L" (");
      return {f, L"a second download of the .asi loader " + RecordIn<VerdictKind::SavedTwiceBesideLoader>(v).meant +
                     L" (a browser adds \"" + f.substr(open + 1, f.size() - open - 5) + L"\"); the game never loads this name, and it changes nothing"};
    }
    case VerdictKind::SavedTwice: {
      const std::wstring& meant = RecordIn<VerdictKind::SavedTwice>(v).meant;
      return {f, L"an .asi loader saved under the name a browser gives a second download: the game loads " + meant + L", never \"" + f +
                     L"\", so it loads nothing",
              L"rename it to " + meant};
    }
    case VerdictKind::MisplacedLoader: {
      std::wstring what = L"an .asi loader in a folder of plug-ins: the game loads it only from the game folder";
      // The rank was settled when the verdict was made, and the words follow it: as a note the
      // stray loader is mentioned without advice, as a problem it comes with the move that mends
      // it.
      if (v.rank == VerdictRank::Note) return {f, what + L"; it changes nothing here"};
      return {f, what, L"move " + f + L" into the game folder"};
    }
    case VerdictKind::NoLoaderFound:
      return {f, L"none found in the game folder (no DLL that looks for .asi files under any of the names loaders take: " +
                     List(RecordIn<VerdictKind::NoLoaderFound>(v).names) + L"), so nothing loads Glowmarkers.asi",
              L"install an .asi loader in the game folder: the Ultimate ASI Loader (the 32-bit dinput8.dll from "
              L"https://github.com/ThirteenAG/Ultimate-ASI-Loader/releases) or Silent's ASI Loader (vorbisFile.dll and "
              L"vorbisHooked.dll from https://cookieplmonster.github.io/mods/gta-sa/#asiloader)"};

    // The copies.
    case VerdictKind::LoadedAgainstRules:
      return {f, L"loaded in the running game, although this check's reading of the folder says nothing loads it"};
    case VerdictKind::NotLoadedAgainstRules: return {f, L"not loaded in the running game, although the rules say it loads"};
    case VerdictKind::SameNameLoaded:
      return {f, L"not a second copy: the classic .asi loader loads plug-ins by their name, and Windows hands back the " +
                     RecordIn<VerdictKind::SameNameLoaded>(v).copy + L" it loaded first under that name"};
    case VerdictKind::FoundInTheGameFolder:
      return {f, L"not loaded itself: the classic .asi loader loads plug-ins by their bare name, and Windows looks in the game "
                 L"folder first, where it finds " + RecordIn<VerdictKind::FoundInTheGameFolder>(v).copy + L", so that one loads in its place"};
    case VerdictKind::Overloaded: {
      const TakenFor& taken = RecordIn<VerdictKind::Overloaded>(v);
      return {f, L"taken from " + taken.copy + L": " + taken.loader +
                     L" loads a file of the game folder from its update folder when one of that name stands there"};
    }
    case VerdictKind::ExcludedBesideOther: {
      const ExcludedBy& excluded = RecordIn<VerdictKind::ExcludedBesideOther>(v);
      return {f, L"is not loaded: " + Where(excluded.line) + L", names it under [excludes], which passes a name over once: " + excluded.instead +
                     L" loads in its place"};
    }
    case VerdictKind::Excluded: {
      const ExcludedBy& excluded = RecordIn<VerdictKind::Excluded>(v);
      // The line to delete holds the bare name, so the folder is cut off:
      // "scripts\Glowmarkers.asi" becomes "Glowmarkers.asi". Without a backslash rfind gives npos,
      // and npos + 1 wraps to 0, which keeps the whole name.
      return {f, L"is not loaded: " + Where(excluded.line) + L", names it under [excludes]",
              L"delete the line " + f.substr(f.rfind(L'\\') + 1) + L" below [excludes] in " + excluded.line.file};
    }
    case VerdictKind::LoadsFromVersion: {
      // The loader's version could not be told, so the statement names the first version that
      // would load the copy and leaves open whether this one does. from.below matters only when
      // the subfolder search is the reason, not the LoadExtraPlugins setting.
      const FromVersion& from = RecordIn<VerdictKind::LoadsFromVersion>(v);
      return {f,
              from.loader + L" loads it only from Ultimate ASI Loader " + VersionText(from.version) + L" on, " +
                  (from.byExtraPlugins ? std::wstring(L"which loads what LoadExtraPlugins names")
                                       : L"which searches the folders right below " + FolderList(from.below)) +
                  L"; this " + from.loader + L" tells no version, and an older one does not load it",
              L"move it into scripts\\ (every version loads it there)"};
    }
    case VerdictKind::ModSkippedByModloader: {
      const SkippedMod& skipped = RecordIn<VerdictKind::ModSkippedByModloader>(v);
      return {f, L"is not loaded: " + SettingText(skipped.setting) + L" in " + Where(skipped.setting.source) + L" has modloader skip the mod " + skipped.mod,
              L"change that line in " + skipped.setting.source.file + L" (or move Glowmarkers.asi into the game folder's scripts folder)"};
    }
    case VerdictKind::ModloaderMissing:
      // A cited setting means that modloader is there and a LoadExtraPlugins line has displaced
      // it, so mending that line is the answer. Without one the return below advises installing
      // modloader or moving the copy, which would be the wrong hint for this case.
      if (const std::optional<CitedSetting>& extra = RecordIn<VerdictKind::ModloaderMissing>(v).extraPlugins)
        return {f,
                L"nothing loads it: modloader stands in its folder, but " + SettingText(*extra) + L" in " + Where(extra->source) +
                    L" names files of its own, and a value of one's own replaces the default modloader\\modloader.asi",
                SettingTodo(*extra) + L" in " + Where(extra->source)};
      return {f,
              L"nothing loads it: modloader is not installed (no modloader.asi in the game folder" +
                  std::wstring(RecordIn<VerdictKind::ModloaderMissing>(v).modloaderInItsFolder
                                   ? L", and no loader here loads modloader\\modloader.asi"
                                   : L"") +
                  L")",
              L"install modloader, or move Glowmarkers.asi into the game folder or its scripts folder"};
    case VerdictKind::NotLoadedInDllMain: {
      // The KeptOut record serves several kinds, and each reads the fields that it needs: the
      // setting where a line in a file is to blame, looking where the searched folders are listed,
      // advised where the copy should move, copyThatLoads where another copy does the work.
      // Whoever makes such a verdict has to fill the fields that its words read.
      const KeptOut& kept = RecordIn<VerdictKind::NotLoadedInDllMain>(v);
      return {f, L"not loaded: " + SettingText(kept.setting) + L" in " + Where(kept.setting.source) + L" has " + kept.loader +
                     L" load plug-ins inside its start, where it never sets up " + FolderShown(kept.folder) + L"; the other copy loads"};
    }
    case VerdictKind::KeptOutBySetting: {
      const KeptOut& kept = RecordIn<VerdictKind::KeptOutBySetting>(v);
      return {f,
              L"is not loaded: " + SettingText(kept.setting) + L" in " + Where(kept.setting.source) + L" keeps " +
                  (kept.loader.empty() ? std::wstring(L"the loader") : kept.loader) + L" out of " + FolderShown(kept.folder) + L" (" +
                  WhereLoadersLookText(kept.looking) + L")",
              L"move it into " + kept.advised + L"\\, or change that line"};
    }
    case VerdictKind::NotSearched: {
      // kept.advised is a folder name without a backslash at its end, as the advice adds one. It
      // must not be empty, or the player would be told to move the file into "\".
      const KeptOut& kept = RecordIn<VerdictKind::NotSearched>(v);
      return {f, L"no .asi loader here looks in " + FolderShown(kept.folder) + L" (" + WhereLoadersLookText(kept.looking) + L"), so it does not load",
              L"move it into " + kept.advised + L"\\"};
    }
    case VerdictKind::ShadowedByBrokenFile: {
      const ShadowedCopy& shadowed = RecordIn<VerdictKind::ShadowedByBrokenFile>(v);
      return {f,
              L"does not load: " + shadowed.loader + L" loads it by its bare name, and Windows finds " + shadowed.shadow.copyThatLoads +
                  L" in the game folder first, which is " + WhatTheFileIs(shadowed.shadow.what, shadowed.shadow.size) +
                  L", so that load fails",
              L"delete " + shadowed.shadow.copyThatLoads + L" from the game folder"};
    }
    case VerdictKind::NotSearchedBesideCopy: {
      const KeptOut& kept = RecordIn<VerdictKind::NotSearchedBesideCopy>(v);
      return {f, L"no .asi loader here looks in " + FolderShown(kept.folder) + L" (" + WhereLoadersLookText(kept.looking) +
                     L"), so it does not load; " + kept.copyThatLoads + L" loads"};
    }
    case VerdictKind::NotPluginBesideCopy:
    case VerdictKind::NotPlugin: {
      // A sound 32-bit DLL is worded here and not by WhatTheFileIs, whose answer would be "a
      // 32-bit DLL" and would not say why the file was turned down.
      const NotPluginFile& bad = std::get<NotPluginFile>(v.record);
      std::wstring what = L"is not the Glowmarkers plug-in: " +
                          (bad.what == ModuleKind::Dll32 ? std::wstring(L"a DLL, but not Glowmarkers (its version resource names no Glowmarkers)")
                                                         : WhatTheFileIs(bad.what, bad.size));
      if (v.kind == VerdictKind::NotPluginBesideCopy) return {f, what + L"; a loader fails to load it and goes on, and " + bad.copyThatLoads + L" loads"};
      return {f, what, L"delete it and download Glowmarkers.asi again"};
    }
    case VerdictKind::MoreNotPlugins:
      return {f, Number(RecordIn<VerdictKind::MoreNotPlugins>(v).more) +
                     L" more files named Glowmarkers that are not the plug-in, like the ones above, are not listed",
              L"delete them and download Glowmarkers.asi again"};
    case VerdictKind::WalkCut: {
      // Stopping at a bound leaves the list of copies possibly incomplete, which is why the number
      // found is given as "so far". The counts listed and read show the player which bound was
      // near.
      const WalkBounds& walk = RecordIn<VerdictKind::WalkCut>(v);
      return {f, L"the walk of its folders stopped at its bounds (" + Number(static_cast<uint64_t>(walk.entriesListed)) +
                     L" files and folders listed, " + Number(static_cast<uint64_t>(walk.asiRead)) + L" .asi files read, at most " +
                     Number(walk.boundSeconds) + L" seconds): what lies beyond was not looked at (" + Number(walk.copiesFound) +
                     L" copies found so far)"};
    }
    case VerdictKind::StillInZip:
      return {f, L"Glowmarkers.asi is still inside this zip, and a loader loads only the files beside it",
              L"open the zip and copy Glowmarkers.asi out of it into scripts\\"};
    case VerdictKind::NoCopy:
      return {f, L"no copy where .asi loaders look (" + WhereLoadersLookText(RecordIn<VerdictKind::NoCopy>(v).looking) + L")",
              L"copy Glowmarkers.asi into the game folder's scripts folder"};
    case VerdictKind::OneCopy: return {f, L"the one copy: " + CopyVersionText(RecordIn<VerdictKind::OneCopy>(v).version)};
    case VerdictKind::SeveralCopies: {
      const std::vector<Copy>& copies = RecordIn<VerdictKind::SeveralCopies>(v).copies;
      std::wstring list;
      // Ten copies are named at most. With 12, the line starts with the full count, "12 copies: ",
      // names ten and closes the list with " and 2 more". Exactly ten are all named and nothing is
      // added.
      const size_t listed = 10;
      for (size_t i = 0; i < copies.size() && i < listed; ++i)
        list += (list.empty() ? L"" : L", ") + copies[i].relative + L" (" + CopyVersionText(copies[i].version) + L")";
      if (copies.size() > listed) list += L" and " + Number(copies.size() - listed) + L" more";
      return {f,
              Number(copies.size()) + L" copies: " + list +
                  L". All of them load, each with the Glowmarkers.ini beside it, and the settings you edit may not be the ones that show",
              L"keep one copy and delete the others"};
    }

    // The settings files.
    case VerdictKind::SettingsPathTooLong: {
      // 259 is Windows' MAX_PATH of 260 less the terminating zero. path.length is the length of
      // the full path, and cutName is what is left of it after the cut, the name under which the
      // settings are really looked up.
      const PathTooLong& path = RecordIn<VerdictKind::SettingsPathTooLong>(v);
      return {f,
              L"is not read: its path is " + Number(path.length) +
                  L" characters long, and Glowmarkers reads its settings by the first 259 of them, from \"" + path.cutName + L"\"",
              L"move the game to a folder with a shorter path"};
    }
    case VerdictKind::NotTheFileRead: {
      // f is the file beside the plug-in and store the copy that counts. SettingsJudge files the
      // values that follow under the store path, so this line is where the player learns why the
      // report goes on with a different file.
      const std::wstring& store = RecordIn<VerdictKind::NotTheFileRead>(v).store;
      return {f,
              L"is not the file the game reads: the game folder is under Program Files, where Windows keeps what the game writes "
              L"in the VirtualStore, and from then on the game reads that copy, " + store + L". Edits to " + f + L" do nothing",
              L"edit " + store + L", or move the game out of Program Files (started as administrator, the game reads " + f +
                  L" again, not the copy)"};
    }
    case VerdictKind::NotThereYetStored:
      return {f, L"not there yet; the game folder is under Program Files, so Windows puts the file Glowmarkers writes at the first "
                 L"start in the VirtualStore, " + RecordIn<VerdictKind::NotThereYetStored>(v).store + L", and the game reads it there"};
    case VerdictKind::NotThereYet: return {f, L"not there yet; Glowmarkers writes it with the defaults at the first start"};
    case VerdictKind::SettingsIsFolder:
      return {f, L"is a folder, so Glowmarkers can neither write nor read its settings and uses the defaults", L"delete the folder " + f};
    case VerdictKind::ReadUntilStored:
      return {f, L"the game folder is under Program Files: the game reads this file as long as Windows keeps no copy of it in the "
                 L"VirtualStore (" + RecordIn<VerdictKind::ReadUntilStored>(v).store + L")"};
    case VerdictKind::RunningReadsChanged:
      // "The ones below" is right only because SettingsJudge adds this verdict just before the
      // values of the same file. The same goes for the next case; a change in that order would
      // need new words in both.
      return {f, L"the running game's copy " + RecordIn<VerdictKind::RunningReadsChanged>(v).copy +
                     L" reads this file, but it was changed after the game started: the game "
                     L"draws with the values it had then. Restart the game to see the ones below"};
    case VerdictKind::RunningReads:
      return {f, L"the running game's copy " + RecordIn<VerdictKind::RunningReads>(v).copy + L" reads this file, and draws with the values below"};
    case VerdictKind::SettingsTaken: return {f, L"Glowmarkers takes " + SettingsValuesText(RecordIn<VerdictKind::SettingsTaken>(v).values)};
    case VerdictKind::SettingsLine: {
      const SettingsLineFound& line = RecordIn<VerdictKind::SettingsLine>(v);
      // SettingsFindingWords knows the finding but not its file, and leaves the subject empty. The
      // file and line are put in here from the verdict's record, and the other two parts are
      // passed on.
      VerdictWords words = SettingsFindingWords(line.finding);
      return {Where(line.line), words.what, words.todo};
    }
    case VerdictKind::OffBesideAnotherCopy:
      return {Where(RecordIn<VerdictKind::OffBesideAnotherCopy>(v).line), L"Enabled=0: this copy is off, and another copy loads and draws the markers",
              L"keep one copy and delete the other"};
    case VerdictKind::MisnamedSettings: {
      const Misnamed& m = RecordIn<VerdictKind::MisnamedSettings>(v);
      // The order must match MisnamedSettingsNames, since SettingsJudge uses the same m.name to
      // pick the wrong name from that table. The remainder taken where it is used keeps the index
      // inside these three texts.
      const wchar_t* why[] = {L" (Windows hides the .txt at the end of the name)", L" (Windows hides the second .ini at the end of the name)",
                              L", not a text file of another name"};
      std::wstring read = List(m.read);
      // Beside a copy that loads, a new name is enough, and an existing Glowmarkers.ini has to
      // give way to it. Elsewhere the file would still not be read after renaming, so the player
      // is sent to the files that are, or told to keep it beside a plug-in when no copy loads and
      // that list is empty.
      std::wstring todo = m.besideACopy ? L"rename it to Glowmarkers.ini" + std::wstring(m.iniStands ? L", in place of the Glowmarkers.ini there" : L"")
                          : read.empty() ? std::wstring(L"rename it to Glowmarkers.ini and keep it beside Glowmarkers.asi")
                                         : L"make your changes in " + read + L", or rename this file to Glowmarkers.ini there";
      return {f,
              L"is not read: Glowmarkers reads only a file named Glowmarkers.ini" + std::wstring(why[m.name % 3]) +
                  (m.besideACopy ? L", here " + m.ini : read.empty() ? L"" : L", beside each copy: " + read),
              todo};
    }
    case VerdictKind::StraySettings: {
      const std::vector<std::wstring>& files = RecordIn<VerdictKind::StraySettings>(v).files;
      return {f, L"is not read: each copy of Glowmarkers reads the Glowmarkers.ini beside itself, here " + List(files),
              L"make your changes in " + List(files) + L", or delete this file"};
    }
  }
  return {f, L""};
}

}  // namespace


// Each branch keeps the error number in the text, so that a report stays useful when the words are
// too general, as in the default case, which has nothing but the number.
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

// Worded to stand after a colon or after "which is", with no subject of its own. The size matters
// only for a file cut short, and may be anything for the other kinds. Dll32 is the one sound kind,
// and callers that need to say what is wrong with such a file must add their own reason.
std::wstring WhatTheFileIs(ModuleKind kind, uint64_t size) {
  switch (kind) {
    case ModuleKind::Empty: return L"0 bytes, no DLL at all";
    case ModuleKind::NotWindows: return L"no Windows DLL at all (a web page or a text saved under the name?)";
    case ModuleKind::CutShort: return L"cut short (" + std::to_wstring(size) + L" bytes): a download that did not finish";
    case ModuleKind::OtherProcessor: return L"a 64-bit DLL, which the 32-bit game cannot load";
    case ModuleKind::Other: return L"a Windows program, but no DLL";
    case ModuleKind::Unmappable:
      return L"a damaged DLL: its headers lay it out as Windows does not load (\"not a valid Win32 application\", error 193)";
    case ModuleKind::Unreadable: return L"cannot be read";
    case ModuleKind::Dll32: break;
  }
  return L"a 32-bit DLL";
}

std::wstring QuoteLine(const std::wstring& text) { return L"\"" + CutText(text) + L"\""; }

// Each entry of the table points to the member of the record that it describes, through onOff or,
// when that is null, through level, so one of the two must be set. Switches are shown with their
// names and levels as bare numbers after "colour", both in table order: "Enabled=1,
// ShowRaceArrow=1, colour 255, 0, 0" for three levels. Reordering the table therefore changes what
// the colour numbers appear to mean.
std::wstring SettingsValuesText(const PluginSettingsRecord& values) {
  std::wstring switches, colour;
  for (const SettingKey& key : SettingKeys)
    if (key.onOff != nullptr)
      switches += (switches.empty() ? L"" : L", ") + std::wstring(key.name) + L"=" + std::to_wstring(values.*key.onOff);
    else
      colour += (colour.empty() ? L"" : L", ") + std::to_wstring(values.*key.level);
  return switches + L", colour " + colour;
}

// Tells which values a key may take, where SettingsValuesText, one letter apart in name, tells
// which values were taken.
std::wstring SettingValuesText(const SettingKey& key) {
  if (key.onOff != nullptr) return std::to_wstring(key.lowest) + L" (off) or " + std::to_wstring(key.highest) + L" (on)";
  return L"a whole number from " + std::to_wstring(key.lowest) + L" to " + std::to_wstring(key.highest);
}

// Some fields of a finding change their meaning with its kind. The flag means big-endian text for
// Encoding, a heading lost for ZeroByte, a line worth moving for Outside and Glowmarkers switched
// off for Value. The number is a size in bytes for Huge, the line that counts for Twice, the
// number meant for Value with leading zeros and a count for More. Look at the case before reusing
// a field.
VerdictWords SettingsFindingWords(const SettingsFinding& f) {
  // Wine reads some files that Windows does not, so under Wine the values listed earlier in the
  // report would seem to contradict the finding. This remark explains the difference and is added
  // only when f.wine is set.
  const wchar_t* const wineReads = L" (Wine, which runs this check, reads it: the values it takes above are Wine's)";
  const std::wstring shown = QuoteLine(f.text);
  // A finding that belongs to no setting has an index outside the table and gets a null key and an
  // empty name. The Unread and Range cases, Bare with a value, and Value without leading zeros use
  // the pointer without a test, so findings of those kinds must carry a valid index.
  const SettingKey* key = f.key >= 0 && f.key < SettingKeyCount ? &SettingKeys[f.key] : nullptr;
  const std::wstring name = key != nullptr ? key->name : L"";
  const std::wstring isOff = f.flag ? L", so Glowmarkers is off" : L"";
  switch (f.kind) {
    case SettingsFindingKind::Unreadable:
      // The advice splits off only the missing right to read; any other error gets the advice for
      // a file held open by a program.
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
      // A comment line placed first helps because the mark then sticks to the comment, and the
      // heading on the next line is read whole.
      return {L"",
              L"the file is saved as \"UTF-8 with BOM\", which puts an invisible mark first, right before [Glowmarkers]: Windows "
              L"reads the mark as part of the heading, so that section is lost and its settings take their defaults" +
                  std::wstring(f.wine ? wineReads : L""),
              L"save it in Notepad as UTF-8 (not UTF-8 with BOM) or ANSI, or put a comment line (; ...) first"};
    case SettingsFindingKind::ZeroByte:
      // Where the zero byte stands decides what is lost. In a heading it shortens the section's
      // name and may put all lines below it out of reach; in a key it changes the name that is
      // read; elsewhere the line merely ends early. The heading has to be handled first because it
      // has its own advice.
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
      // A heading ends at the last bracket, so a line such as "[Glowmarkers] ; see [notes]" names
      // the section "Glowmarkers] ; see [notes", and no setting below it is found. That is why the
      // advice asks for the heading alone on its line.
      return {L"", shown + L" is read as the section [" + CutText(f.section) +
                       L"] (a heading runs to the last ']' of its line), not [Glowmarkers], so the lines below it are not read",
              L"write the heading alone on its line: [Glowmarkers]"};
    case SettingsFindingKind::Outside:
      // An empty section name means that no heading came before the line. The flag narrows the
      // advice to moving the line; without it, deleting is offered first.
      return {L"", shown + L" stands " + (f.section.empty() ? L"before any section" : L"in section [" + CutText(f.section) + L"]") +
                       L", so Glowmarkers does not read it",
              f.flag ? L"move it below the line [Glowmarkers]" : L"delete it, or move it below [Glowmarkers]"};
    case SettingsFindingKind::Bare:
      // With a value the line can be rebuilt for the player: "Enabled 1" leads to the advice
      // "write it as Enabled=1". Without one there is nothing to fill in, and the word VALUE
      // stands in its place.
      if (f.form == SettingsForm::WithValue)
        return {L"", shown + L" has no '=' between the name and the value, so Glowmarkers reads the default " + Int(key->fallback) + L" for " + name,
                L"write it as " + name + L"=" + CutText(f.value)};
      return {L"", shown + L" has no '=' and a value after it, so it sets nothing", L"write it as " + name + L"=VALUE, or delete the line"};
    case SettingsFindingKind::Nameless:
      return {L"", shown + L" has no setting's name before its '=', so it sets nothing",
              L"write the name of a setting before the '=', or delete the line"};
    case SettingsFindingKind::Unknown:
      // f.meant holds the setting that the unknown name resembles. When it is empty there is no
      // likely guess, and all names are listed instead.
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
      // The setting that is read comes first with the value taken, and the others follow as they
      // were written. If Enabled is read as 1 and the line also holds "ShowRaceArrow=0", names
      // becomes "ShowRaceArrow", cut at its '=', and lines becomes "Enabled=1, ShowRaceArrow=0",
      // which the player can split up and type.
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
      // Gives no advice, so it fits a finding marked as a note. Ranked as a problem it would leave
      // an empty "what to do:" line in the report.
      return {L"", shown + L": Glowmarkers reads " + Int(f.read) + L" and Windows ignores the rest (\"" + CutText(f.value) + L"\")"};
    case SettingsFindingKind::Value:
      // Windows reads only the first characters of a value, so a number behind many zeros is cut
      // before its digits end. f.read is what comes out of the cut text and f.number the value
      // that was meant, which the advice writes without the zeros.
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
      // The value is moved to the nearer end of the range. With a range of 0 to 255, 300 is used
      // as 255 and -5 as 0. A finding of this kind is known to lie outside, so not being below the
      // lowest value means being above the highest.
      return {L"", shown + L" is outside " + Int(key->lowest) + L".." + Int(key->highest) + L"; Glowmarkers uses " +
                       Int(f.read < key->lowest ? key->lowest : key->highest),
              L"write " + SettingValuesText(*key)};
    case SettingsFindingKind::More:
      return {L"", Int(f.number) + L" more lines like the ones above (" + FindingKindName(f.counted) + L") are not listed",
              L"mend the lines above, then check again"};
  }
  return {L"", L""};
}

VerdictWords WordsOf(const Verdict& v) {
  // Callers should come here and not to Say, whose words do not know what the running game showed.
  // What is added below goes to the statement; the subject stays as it was.
  VerdictWords words = Say(v);
  // Kept apart from the other reasons because the verdict is not wrong here, only early: it
  // becomes true at the next start of the game. The others mean that the folder was misread, and
  // there the running game is right. In both cases the advice is dropped, since following it would
  // mend nothing in the game as it runs.
  if (v.overruled == Overruled::ChangedAfterTheStart) {
    words.what += L" (written after the game started: the running game draws as the file was then, and this counts from its next start)";
    words.todo.clear();
  } else if (v.overruled != Overruled::No) {
    words.what += std::wstring(L" (so this check reads it, yet ") + ShownWords(v.overruled) + L": the running game is right)";
    words.todo.clear();
  }
  return words;
}

std::wstring OutcomeSentence(const FolderJudgement& judgement) {
  switch (judgement.outcome) {
    case Outcome::DrawsBoth: return L"The running game draws both kinds of marker with Glowmarkers.";
    case Outcome::DrawsOne: return L"The running game draws only one kind of marker with Glowmarkers.";
    case Outcome::DrawsNothing: return L"The running game has Glowmarkers loaded, but it draws nothing.";
    case Outcome::NotLoaded: return L"The running game has not loaded Glowmarkers.";
    // ReportLines ends a report with this same sentence, written out there a second time. Change
    // both together, so that one result is not told in two ways.
    case Outcome::FolderWillDraw: return L"Everything looks right: start the game, and Glowmarkers draws the markers.";
    case Outcome::FolderWillNotDraw: return L"As this game folder is, Glowmarkers does not draw in it.";
    case Outcome::CannotTell: return L"This is not a GTA San Andreas folder.";
  }
  return L"";
}

std::wstring FirstThingToDo(const FolderJudgement& judgement) {
  // firstProblem is an index that means something only when there is a problem, so this test has
  // to come before the lookup below. An empty text tells the caller that there is nothing to do.
  if (judgement.problems == 0) return L"";
  VerdictWords words = WordsOf(judgement.verdicts[judgement.firstProblem]);
  return L"Next, for " + words.file + L": " + words.todo + L".";
}

std::wstring CheckingLine(const std::wstring& folder, const std::wstring& given) {
  // given is set when the player pointed at something inside the game folder and not at the folder
  // itself; the line then shows how the one led to the other.
  if (!given.empty()) return L"Glowmarkers " GLOWMARKERS_VERSION_W L": checking the game folder " + folder + L", which holds " + given;
  return L"Glowmarkers " GLOWMARKERS_VERSION_W L": checking the game folder " + folder;
}

std::wstring PressEnterLine() { return L"Press Enter to close."; }

// Which arguments are used depends on the reason: error only for Unreadable, what only for
// CheckFailed, and folder for the other three. The rest may be left empty or zero.
std::wstring CannotCheckLine(CannotCheck why, const std::wstring& folder, unsigned long error, const std::wstring& what) {
  switch (why) {
    case CannotCheck::IsAFile:
      return L"cannot check: " + folder + L" is a file, not a folder. Drop the game folder (the one that holds gta_sa.exe)";
    case CannotCheck::NoFolder: return L"cannot check: there is no folder " + folder;
    case CannotCheck::Unreadable: return L"cannot check: the folder cannot be read (error " + std::to_wstring(error) + L")";
    case CannotCheck::TooManyFolders:
      return L"cannot check: \"" + folder + L"\" is no folder. Give one game folder at most, and put a path with blanks in quotes: "
             L"GlowmarkersPreview.exe --check \"C:\\Games\\GTA San Andreas\"";
    case CannotCheck::CheckFailed: return L"cannot check: the check itself failed (" + what + L")";
  }
  return L"cannot check";
}

// A folder's report stays readable: past this many characters its ok and note lines are counted,
// not shown, and past the larger bound its problems too.
const size_t ReportNotesUpTo = 16000, ReportProblemsUpTo = 48000;

std::vector<std::wstring> ReportLines(const FolderJudgement& judgement) {
  std::vector<std::wstring> lines;
  size_t shown = 0;
  int notShown = 0, problemsNotShown = 0;
  // Counts the size as it adds, with two more characters for each line than its text has. The
  // closing lines further down go into the vector directly and are neither counted nor held back,
  // so a report that ran into its bounds still ends with its outcome.
  auto add = [&](const std::wstring& line) {
    lines.push_back(line);
    shown += line.size() + 2;
  };
  for (const Verdict& v : judgement.verdicts) {
    // The first problem is exempt from both bounds, since the closing lines send the player to it.
    // It is found by address, so v has to remain a reference into judgement.verdicts; a copy would
    // never match.
    bool first = &v == &judgement.verdicts[judgement.firstProblem] && judgement.problems > 0;
    // The size is compared before a verdict is added, so the last one shown may run past the
    // bound. Skipping does not end the loop: at 20000 characters notes are dropped while problems
    // still appear, until 48000 are passed. Said lines fall under the smaller bound like notes,
    // but JudgeRunningGame makes its own near the front.
    if (!first && shown > (v.rank == VerdictRank::Problem ? ReportProblemsUpTo : ReportNotesUpTo)) {
      ++notShown;
      // A comparison adds 1 or 0, so this counts the problems among those skipped. They are part
      // of notShown as well, which is why the closing line says "of them".
      problemsNotShown += v.rank == VerdictRank::Problem;
      continue;
    }
    VerdictWords words = WordsOf(v);
    switch (v.rank) {
      case VerdictRank::Said: add(words.what); break;
      // The labels are padded to nine characters, and the advice under a problem is indented by
      // nine blanks, so that the text of all these lines starts in the same column. A new label
      // has to keep that width.
      case VerdictRank::Ok: add(L"ok       " + words.file + L": " + words.what); break;
      case VerdictRank::Note: add(L"note     " + words.file + L": " + words.what); break;
      case VerdictRank::Problem:
        add(L"PROBLEM  " + words.file + L": " + words.what);
        add(L"         what to do: " + words.todo);
        break;
    }
  }
  if (notShown > 0)
    lines.push_back(L"... and " + std::to_wstring(notShown) + L" more findings not shown" +
                    (problemsNotShown > 0 ? L" (" + std::to_wstring(problemsNotShown) + L" of them problems)" : L"") +
                    L": the report stops there, to stay readable");
  // The line to send in names each verdict the running game contradicted by its kind's stable
  // name and the file it cites, so that a rewording changes nothing of what is sent.
  std::wstring sent;
  for (const Verdict& v : judgement.rulesWrong) sent += (sent.empty() ? L"" : L"; ") + std::wstring(KindName(v.kind)) + L" " + Subject(v);
  // With nothing contradicted the text is empty and neither the request nor the line to send in is
  // printed. Two contradicted verdicts appear in one line, parted by a semicolon.
  if (!sent.empty()) {
    lines.push_back(L"The running game did otherwise than this folder's files say, and the running game is right. Please send "
                    L"this line in on the Issues page of the Glowmarkers repository, so that the check learns it:");
    lines.push_back(L"  Glowmarkers " GLOWMARKERS_VERSION_W L" check: loader " +
                    (judgement.loaderLoaded.empty() ? std::wstring(L"none loaded") : judgement.loaderLoaded) + L"; " + sent);
  }
  // The last lines say the outcome: nothing to do, or the first thing to do.
  if (NothingToDo(judgement)) {
    // The check has seen the game draw only when the outcome is DrawsBoth; otherwise the folder's
    // files alone look right, and the line asks the player to start the game. Returning here keeps
    // the "Next:" lines out of a report that has nothing to mend.
    lines.push_back(judgement.outcome == Outcome::DrawsBoth ? L"Everything looks right: the running game draws the markers with Glowmarkers."
                                                            : L"Everything looks right: start the game, and Glowmarkers draws the markers.");
    return lines;
  }
  if (judgement.problems == 0) return lines;  // no outcome but the two above is made without a problem first
  // Safe to look up only after the return above, as there is now at least one problem. The verdict
  // must still have its advice, because the sentence is built around it; one overruled by the
  // running game loses it in WordsOf.
  std::wstring firstTodo = WordsOf(judgement.verdicts[judgement.firstProblem]).todo;
  // A single problem is repeated as its advice: "Next: set Enabled=1. Then run the check again."
  // With three, the line gives the number and puts the first one's advice in parentheses, because
  // mending the first may already change the others.
  if (judgement.problems == 1)
    lines.push_back(L"Next: " + firstTodo + L". Then run the check again.");
  else
    lines.push_back(L"Next: mend the " + std::to_wstring(judgement.problems) + L" problems above, starting with the first (" + firstTodo +
                    L"). Then run the check again.");
  // Only a judgement made from the folder's files gains from checking again while the game runs.
  // DrawsOne, DrawsNothing and NotLoaded already come from a running game, so they add no such
  // line.
  switch (judgement.outcome) {
    case Outcome::FolderWillNotDraw:
      // If the game cannot start at present, telling the player to start it would contradict the
      // problem listed above, so the advice waits until it starts again.
      lines.push_back(judgement.gameWillNotStart
                          ? L"Once the game starts again, run the check while it runs: it then tells what the game really loaded."
                          : L"Start the game, then run the check: while the game runs, the check tells what it really loaded.");
      break;
    case Outcome::DrawsBoth:
    case Outcome::DrawsOne:
    case Outcome::DrawsNothing:
    case Outcome::NotLoaded:
    case Outcome::FolderWillDraw:
    case Outcome::CannotTell: break;
  }
  return lines;
}
