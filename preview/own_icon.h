// The program's icon (its first icon group, which Explorer shows) on its own windows' title bars
// and in the task bar.
#pragma once

#include <windows.h>

// The resource number of that icon group.
constexpr int OwnIconResource = 1;

void ShowOwnIcon(HWND window);
