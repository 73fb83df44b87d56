// The check in a window: a folder dropped onto GlowmarkersPreview.exe, or K in the live window.
// A Windows task dialog, "Glowmarkers check": the outcome in one sentence, the first thing to do
// below it, a command link for each mend the check can make (with the exact files in its note),
// the whole report in its expandable part, a button that copies the report, Undo while there are
// mends to take back, and Close. A mend is made on its link's click, then the folder is checked
// again and the window shows the new outcome.
#pragma once

#include <windows.h>

#include <string>

// Shows the window for the game folder that folder stands in, owned by owner (none: its own);
// returns once the player closes it: 0 when the check then leaves nothing to do, else 1.
int ShowCheckWindow(const std::wstring& folder, HWND owner);
