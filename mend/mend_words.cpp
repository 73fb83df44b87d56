// The mends' words: what each changes, its button's few words, and what came of it.
#include "mend/mend_making.h"
#include "mend/mends.h"

// Turns a mend, and what came of it, into the sentences a player reads. MendText gives the exact
// change as a phrase in lower case with no full stop, so that MendMadeText can set it after
// "Mended: " or "Not mended: " and close the sentence itself. These functions work from their
// arguments alone and touch neither the folder nor the undo record, so the outcome must be settled
// before they are called.
std::wstring MendText(const Mend& mend) {
  std::wstring moves;
  // The separator goes in only once moves holds something: two moves read "a to b, and c to d",
  // one reads "a to b".
  for (const FileMove& move : mend.moves) moves += (moves.empty() ? L"" : L", and ") + move.from + L" to " + move.to;
  switch (mend.kind) {
    case MendKind::MoveCopy: return L"move " + moves;
    case MendKind::SetAsideCopies: {
      std::wstring set;
      for (const std::wstring& file : mend.setAside) set += (set.empty() ? L"" : L", ") + file;
      return L"keep " + mend.keep + L"; move " + set + L" out of the game folder, into Glowmarkers' undo folder (Undo puts them back)";
    }
    case MendKind::SetSetting:
      return L"set " + mend.change.key + L"=" + std::to_wstring(mend.change.value) + L" in " + mend.settingsFile +
             L" (every other line stays as it is)";
    case MendKind::RenameKey:
      return L"write " + mend.change.key + L" in place of " + mend.written + L" on line " + std::to_wstring(mend.line) + L" of " +
             mend.settingsFile + L" (every other byte stays as it is)";
    case MendKind::RenameSettings:
    case MendKind::RenameLoader: return L"rename " + moves;
    case MendKind::MoveLoader: return L"move " + moves;
  }
  return L"";
}

// Only the two kinds that write a setting take words from the mend; the others have fixed titles.
std::wstring MendTitle(const Mend& mend) {
  switch (mend.kind) {
    case MendKind::MoveCopy: return L"Move Glowmarkers.asi where the loader looks";
    case MendKind::SetAsideCopies: return L"Keep one copy of Glowmarkers.asi";
    case MendKind::SetSetting: return L"Set " + mend.change.key + L"=" + std::to_wstring(mend.change.value);
    case MendKind::RenameKey: return L"Write " + mend.change.key + L" as it is spelt";
    case MendKind::RenameSettings: return L"Rename the settings file to Glowmarkers.ini";
    case MendKind::RenameLoader: return L"Rename the loader to the name the game loads";
    case MendKind::MoveLoader: return L"Move the loader into the game folder";
  }
  return L"";
}

std::wstring MendMadeText(const Mend& mend, const MendMade& made) {
  switch (made.end) {
    case MendEnd::Mended: return L"Mended: " + MendText(mend) + L". Undo takes it back.";
    // The reason lands in mid-sentence, so it must come without a full stop of its own.
    case MendEnd::Refused: return L"Not mended: " + MendText(mend) + L": " + made.why + L". Nothing of it was changed.";
    case MendEnd::TakenBack:
      return L"Taken back at once: " + MendText(mend) + L": the check still finds that problem after it" +
             (made.why.empty() ? std::wstring(L".") : L" (not all of it went back: " + made.why + L").");
  }
  return L"";
}

std::wstring UndoneText(UndoEnd end, const std::vector<std::wstring>& left) {
  switch (end) {
    // UndoMends looks at the record before the game, so this is the answer even while the game
    // runs.
    case UndoEnd::NothingRecorded: return L"Nothing to take back: no mend of this folder is recorded.";
    case UndoEnd::GameRuns: return L"Not taken back: the game runs from this folder and holds its files; close the game first. Nothing was changed.";
    case UndoEnd::AllBack: return L"The folder is back as it was before its mends.";
    case UndoEnd::NotAllBack: {
      std::wstring text;
      for (const std::wstring& why : left) text += L"Not taken back: " + why + L".\n";
      // True because TakeBack drops a step from the record only after it went back.
      return text + L"The rest is back as it was; what is not stays in the undo record, for another Undo.";
    }
  }
  return L"";
}

// MendAndCheckAgain and UndoneText word the same advice themselves, so a change here does not
// reach them.
std::wstring GameRunsText() {
  return L"The game runs from this folder and holds its files: close the game first, then mend. Nothing was changed.";
}
