// Text for the player: lines in any language on a console, a pipe or a file, and the console
// of a program started by a double click, which closes with it.
#pragma once

#include <string>

// One line on standard output (or standard error): wide text on a console, UTF-8 elsewhere.
void PrintLine(const std::wstring& text, bool toStandardError = false);

// Started by a double click or a drop: the console is this program's alone, and both of its
// standard handles are that console. Never so under a pipe, a file, a test or CI.
bool HasOwnConsole();
// Says so on the console and waits for Enter there, so that the player can read what it says.
void WaitForEnter();
