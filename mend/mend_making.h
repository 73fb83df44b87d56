// Making the mends, and taking them back. A mend never overwrites a file, never deletes one,
// never runs a file of the game folder, and writes nowhere but the game folder, its VirtualStore
// copy and the undo record. A move is all or nothing; a copy across drives is compared with its
// source before the source goes. Every step is recorded, before the next, in the undo record in
// the player's local application data (%LOCALAPPDATA%\Glowmarkers\Undo), where the copies set
// aside wait too.
#pragma once

#include <string>
#include <vector>

#include "mend/mends.h"

// One step made, as the undo record keeps it.
enum class StepKind { Moved, FolderMade, Edited };
struct MendStep {
  StepKind kind;
  std::wstring path;   // Moved: where the file stood; FolderMade: the folder; Edited: the file written
  std::wstring other;  // Moved: where it stands now; Edited: its bytes before, kept in the undo folder ("" when there was no file)
  std::wstring backup; // Edited: the backup the writer made of it ("" when it made none)
};

// A game started from the folder runs (or one that may not be read): it holds its files, and
// reads its settings only as it starts, so nothing is mended or taken back while it does.
bool GameHoldsTheFolder(const RunningGame& game);
bool GameRunsIn(const std::wstring& gameFolder);

// The undo folder of a game folder: %LOCALAPPDATA%\Glowmarkers\Undo\<name>-<hash of its path>.
std::wstring UndoFolderOf(const std::wstring& gameFolder);

// Why a mend cannot be made now, in a player's words ("" when it can): a file it names that is
// not there, one standing where a file would go, one that is read-only, held open by another
// program, or that this user may not change. Nothing is changed.
std::wstring WhyNotMendable(const std::wstring& gameFolder, const Mend& mend);

// Whether this user may not make the mend, where an administrator may: a file it changes, or a
// folder it writes into, denies this user (a game under Program Files, started as it is).
bool MendNeedsAdministrator(const std::wstring& gameFolder, const Mend& mend);

// Makes one mend, all or nothing: its steps, each recorded in the undo record as it is made.
// False, with why, when a step fails: then the steps made are taken back.
bool MakeMend(const std::wstring& gameFolder, const Mend& mend, std::vector<MendStep>* made, std::wstring* why);

// Takes steps back, the last first: a file goes back where it stood, a settings file gets its
// bytes back (the one it replaces kept in the undo folder), a folder made goes when empty. Each step taken back leaves the undo record. False,
// with what could not be taken back, when one cannot (a file now stands where one goes back).
bool TakeBack(const std::wstring& gameFolder, const std::vector<MendStep>& steps, std::vector<std::wstring>* notTakenBack);

// What came of one mend: made and standing, refused (nothing of it changed), or made and taken
// back at once because the check still finds its problem after it.
enum class MendEnd { Mended, Refused, TakenBack };
struct MendMade {
  MendEnd end;
  std::wstring why;                // Refused: why; TakenBack: what did not go back, if anything
  std::vector<MendStep> steps;     // Mended: its steps, as the undo record keeps them
};
// Makes the mends one after another, each all or nothing, then judges the folder again and takes
// back at once each whose problem still stands. While a game of the folder runs, none is made.
std::vector<MendMade> MendAndCheckAgain(const std::wstring& gameFolder, const std::vector<Mend>& mends);

// Takes every mend of the folder's undo record back, the last first.
enum class UndoEnd { NothingRecorded, GameRuns, AllBack, NotAllBack };
UndoEnd UndoMends(const std::wstring& gameFolder, std::vector<std::wstring>* notTakenBack);

// The words of what came of a mend, of an Undo, and of a game that runs (mend/mend_words.cpp).
std::wstring MendMadeText(const Mend& mend, const MendMade& made);
std::wstring UndoneText(UndoEnd end, const std::vector<std::wstring>& notTakenBack);
std::wstring GameRunsText();

// The undo record of a game folder, oldest step first.
std::vector<MendStep> ReadUndoRecord(const std::wstring& gameFolder);
bool WriteUndoRecord(const std::wstring& gameFolder, const std::vector<MendStep>& steps);
