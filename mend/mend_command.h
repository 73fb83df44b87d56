// GlowmarkersPreview.exe --mend [--yes] [--only N] [FOLDER] and --undo [FOLDER]: the check's mends, made
// only on the player's yes, and taken back. FOLDER is the game folder or any folder inside it;
// with none, the one this program stands in.
#pragma once

#include <string>

bool IsMendCommand(int argc, wchar_t** argv);
bool IsUndoCommand(int argc, wchar_t** argv);
// Lists each mend with exactly what it changes and asks "Mend? [y/N]" on standard input (a
// console or a pipe); --yes mends without asking; --only N makes the Nth mend as listed alone. 0 when every mend was made and its problem is
// gone, 1 when something was not mended (the answer no, a refusal, a mend taken back), 2 when
// there is no game folder to mend.
int RunMendCommand(int argc, wchar_t** argv, const std::wstring& ownFolder);
// Puts the folder back as it was before its mends. 0 when everything went back (or nothing was
// mended), 1 when something could not, 2 when there is no game folder.
int RunUndoCommand(int argc, wchar_t** argv, const std::wstring& ownFolder);
