// The live window's size on screens of any scale: the default 960x540 at 96 dots per inch, as
// large again at 200 %, and never larger than the screen's work area holds.
#pragma once

#include <windows.h>

// The monitor's dots per inch where the window opens (at its top-left corner when placed, on the
// primary monitor otherwise).
UINT MonitorDpi(const POINT* at);

// The default client size at dpi, kept within the work area of the monitor at `at`, in 16:9.
SIZE DefaultWindowSize(UINT dpi, const POINT* at);

// WM_DPICHANGED: the window takes the place and size Windows suggests for the new scale.
void FollowDpiChange(HWND window, LPARAM suggested);
