#include "check/folder_report.h"

#include <algorithm>
#include <cstring>

#include "check/lower.h"
#include "check/module_file.h"
#include "check/settings_lint.h"

namespace {
// Why a loaded copy left both routines to the game: Enabled=0 on a line of its settings file, a
// file changed since the game started, or another build of the game in memory; with what to do,
// when the folder's own lines do not tell it.
struct DrawsNothing {
  std::wstring why, todo;
  std::wstring line;  // the settings line that turns it off, as the settings room names it
};

DrawsNothing WhyALoadedCopyDrawsNothing(const Report& report, const RunningGame& game, const std::wstring& copy) {
  std::wstring settings = FolderOf(copy) + L"Glowmarkers.ini";
  std::wstring path = report.folder + L"\\" + settings;
  bool changed = ChangedSinceTheGameStarted(report, path);
  if (!game.supportedBuild) return {L"the game in memory is not the 1.0 US build, so Glowmarkers changes nothing in it", L"", L""};
  const std::wstring restart = L"restart the game: it reads " + settings + L" only as it starts";
  SettingsLint lint = LintSettingsFile(path);
  if (!lint.settings.Enabled) {
    for (const SettingsFinding& f : lint.findings)
      if (f.kind == SettingsFindingKind::Off && f.line > 0) {
        std::wstring where = Where({settings, f.line});
        return {L"Enabled=0 in " + where + (changed ? L" (changed since the game started)" : L""),
                L"set Enabled=1 in " + where + L", then restart the game", where};
      }
    return {L"Enabled=0 in " + settings, L"set Enabled=1 in " + settings + L", then restart the game", L""};
  }
  if (changed) return {settings + L" was changed after the game started; the game read it as it was then (Enabled=0?)", restart, L""};
  return {L"its routines were taken back or never patched (another mod?)", L"", L""};
}

}  // namespace

// What the running game of the folder really loaded and draws with: the report's first lines,
// in a player's words. Its reading wins over the folder's rules below.
void ReportRunningGame(Report* report, const RunningGame& game) {
  const size_t listed = 10;
  for (size_t i = 0; i < game.otherGames.size() && i < listed; ++i)
    Note(L"running game", L"a game runs from another folder, " + game.otherGames[i] + L": it is not this folder's game");
  if (game.otherGames.size() > listed)
    Note(L"running game", L"and " + std::to_wstring(game.otherGames.size() - listed) + L" more games from other folders");
  if (game.state == RunningState::NoGame) return;
  const std::wstring who = L"gta_sa.exe (process " + std::to_wstring(game.processId) + L")";
  if (game.state == RunningState::Denied) {
    Note(L"running game", who + L" runs from this folder, but this check may not read it: the game runs as administrator "
                          L"or as another user. Start the check the way you start the game, as administrator, to see what "
                          L"it loaded; until then the folder's files tell");
    return;
  }
  if (game.state == RunningState::Ended) {
    Note(L"running game", who + L" ended while it was read: the folder's files tell");
    return;
  }
  report->gameRead = true;
  report->gameStarted = game.started;
  report->running.read = true;
  report->running.supportedBuild = game.supportedBuild;
  if (game.gamesOfFolder > 1)
    Note(L"running game", std::to_wstring(game.gamesOfFolder) + L" games run from this folder; this reads the one started "
                          L"last, process " + std::to_wstring(game.processId));
  // Its copies of Glowmarkers and its .asi loader, by their files, as the folder reading knows them.
  std::vector<size_t> copies;
  for (size_t i = 0; i < game.modules.size(); ++i) {
    const RunningModule& module = game.modules[i];
    std::wstring relative = InGameFolder(*report, module.path);
    bool inFolder = relative != module.path;
    if (!inFolder && Lower(module.path).find(L"glowmarkers") == std::wstring::npos) continue;
    ModuleFile file = ReadModuleFile(module.path);
    if (file.kind == ModuleKind::Dll32 && file.productName == L"Glowmarkers") {
      copies.push_back(i);
      report->loadedCopies.push_back(Lower(relative));
    } else if (inFolder && relative.find(L'\\') == std::wstring::npos && IsLoader(file) && report->loaderLoaded.empty()) {
      report->loaderLoaded = relative + (file.productVersion.empty() ? L"" : L" " + file.productVersion);
    }
  }
  auto copyText = [&](size_t i) {
    ModuleFile file = ReadModuleFile(game.modules[i].path);
    return L"Glowmarkers " + (file.productVersion.empty() ? std::wstring(L"of an unknown version") : file.productVersion) +
           L" from " + InGameFolder(*report, game.modules[i].path);
  };
  auto ofACopy = [&](const RunningRoutine& r) {
    return r.leads == RoutineLeads::IntoModule && std::find(copies.begin(), copies.end(), r.module) != copies.end();
  };
  // Glowmarkers draws only where a jump ends in the code of a copy that was started: a jump into
  // its header or data, or into a copy mapped without its start, runs none of its hook.
  auto isCopy = [&](const RunningRoutine& r) { return ofACopy(r) && r.intoCode && game.modules[r.module].started; };
  auto other = [&](const RunningRoutine& r) {
    if (r.leads != RoutineLeads::IntoModule) return std::wstring(L"another mod (code outside any module)");
    const RunningModule& module = game.modules[r.module];
    if (ofACopy(r))
      return L"a jump into " + FileName(module.path) + L" that is not its hook (" +
             (module.started ? L"its header or data" : L"a copy mapped without being started") + L")";
    return L"another mod (" + FileName(module.path) + L")";
  };
  if (copies.empty()) {
    Out(L"The running game has not loaded Glowmarkers (" +
        (report->loaderLoaded.empty() ? std::wstring(L"it has no .asi loader of this folder loaded")
                                      : L"its .asi loader is " + report->loaderLoaded) +
        L"). What follows is what this folder's files say about why.");
    return;
  }
  report->running.loaded = true;
  std::wstring has = L"The running game has " + copyText(copies[0]);
  for (size_t i = 1; i < copies.size(); ++i) has += L" and " + copyText(copies[i]);
  bool marker = isCopy(game.marker), checkpoint = isCopy(game.checkpoint);
  bool markerOther = !marker && game.marker.leads != RoutineLeads::GamesOwn && game.marker.leads != RoutineLeads::Unreadable;
  bool checkpointOther =
      !checkpoint && game.checkpoint.leads != RoutineLeads::GamesOwn && game.checkpoint.leads != RoutineLeads::Unreadable;
  report->running.drawsBoth = marker && checkpoint;
  // Another mod on a routine: the first thing to do is about that mod.
  auto redirected = [&](const RunningRoutine& r, const std::wstring& kinds) {
    report->running.causeFile = r.leads == RoutineLeads::IntoModule ? InGameFolder(*report, game.modules[r.module].path)
                                                                    : std::wstring(L"running game");
    report->running.cause = other(r) + L" redirects " + kinds + L", which Glowmarkers would draw";
    report->running.causeTodo = ofACopy(r) ? L"restart the game; if this is said again, another mod moves Glowmarkers' jump: take "
                                             L"out the mods that change markers one at a time"
                                : r.leads == RoutineLeads::IntoModule
                                    ? L"take " + FileName(game.modules[r.module].path) +
                                          L" out of the game folder (or turn off what it does to markers), then restart the game"
                                    : L"";
  };
  if (marker && checkpoint)
    Out(has + L", and it draws both kinds of marker.");
  else if (marker || checkpoint) {
    bool otherMod = marker ? checkpointOther : markerOther;
    Out(has + L", and it draws " + (marker ? L"3D markers" : L"checkpoints") + L", but " +
        (otherMod ? other(marker ? game.checkpoint : game.marker) + L" redirects " : std::wstring(L"the game draws its own ")) +
        (marker ? L"checkpoints." : L"3D markers."));
    if (otherMod) redirected(marker ? game.checkpoint : game.marker, marker ? L"checkpoints" : L"3D markers");
  } else if (markerOther || checkpointOther) {
    const wchar_t* kinds = markerOther && checkpointOther ? L"both kinds of marker" : markerOther ? L"3D markers" : L"checkpoints";
    Out(has + L" loaded, but " + other(markerOther ? game.marker : game.checkpoint) + L" redirects " + kinds + L".");
    redirected(markerOther ? game.marker : game.checkpoint, kinds);
  } else {
    std::wstring copy = InGameFolder(*report, game.modules[copies[0]].path);
    DrawsNothing why = WhyALoadedCopyDrawsNothing(*report, game, copy);
    Out(has + L" loaded, but it draws nothing, and the game draws its own markers: " + why.why + L".");
    report->running.causeFile = FolderOf(copy) + L"Glowmarkers.ini";
    report->running.cause = L"the running game's copy " + copy + L" draws nothing: " + why.why;
    report->running.causeTodo = why.todo;
    report->running.causeLine = why.line;
  }
  Note(L"running game", report->loaderLoaded.empty() ? std::wstring(L"no .asi loader of this folder is loaded in it; "
                                                                     L"something else loaded Glowmarkers")
                                                     : L"its .asi loader is " + report->loaderLoaded);
}

