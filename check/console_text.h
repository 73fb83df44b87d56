// Text for the player: lines in any language on a console, a pipe or a file, and the console
// of a program started by a double click, which closes with it.
#pragma once

#include <string>

// One line on standard output (or standard error): wide text on a console, UTF-8 elsewhere. A
// window program started with no standard handles prints nothing, unless its text is wanted.
void PrintLine(const std::wstring& text, bool toStandardError = false);
// What this run prints is its answer (the check, --set, the usage): with no standard handles,
// the first line opens a console for it, the command prompt's or one of its own.
void WantTextShown();

// Started from Explorer (a double click, a drop), the program opened a console of its own for
// its answer, which closes with it. Never so under a command prompt, a pipe or a file.
bool HasOwnConsole();
// Says prompt on the console and waits for Enter there, so that the player can read what it says.
void WaitForEnter(const std::wstring& prompt);
// One line the player answers on standard input, a console or a pipe ("" with none).
std::wstring ReadAnswer();
