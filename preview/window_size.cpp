/*
 * Picks the live window's size from its monitor's scale, caps it to that monitor's work area and
 * moves it when the scale changes; MonitorDpi and DefaultWindowSize both find the monitor through
 * MonitorAt, so pass them the same point.
 */
#include "preview/window_size.h"

#include <algorithm>

#include "standin/system_dlls.h"

namespace {

const LONG DefaultWidth = 960, DefaultHeight = 540;

HMONITOR MonitorAt(const POINT* at) {
  return at != nullptr ? MonitorFromPoint(*at, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

}  // namespace

UINT MonitorDpi(const POINT* at) {
  // Windows 8.1 and later tell each monitor's own scale (shcore); before, one for the desktop.
  typedef HRESULT(WINAPI * GetDpiForMonitorFunction)(HMONITOR, int, UINT*, UINT*);
  HMODULE shcore = LoadSystemDll(L"shcore.dll");
  auto getDpi = shcore != nullptr ? reinterpret_cast<GetDpiForMonitorFunction>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                                  : nullptr;
  UINT x = 0, y = 0;
  // A failed call or a zero falls through to the desktop's value, then to 96, so the result is
  // never 0.
  if (getDpi != nullptr && SUCCEEDED(getDpi(MonitorAt(at), 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0) return x;
  HDC screen = GetDC(nullptr);
  int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

SIZE DefaultWindowSize(UINT dpi, const POINT* at) {
  // At 144 dpi, 960x540 becomes 1440x810.
  LONG width = MulDiv(DefaultWidth, static_cast<int>(dpi), 96), height = MulDiv(DefaultHeight, static_cast<int>(dpi), 96);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorAt(at), &monitor)) {
    // Nine tenths of the work area at most, with room for the frame.
    LONG roomWidth = (monitor.rcWork.right - monitor.rcWork.left) * 9 / 10;
    LONG roomHeight = (monitor.rcWork.bottom - monitor.rcWork.top) * 9 / 10;
    // A 1280x984 work area leaves room for 1152x885, so 1440x810 shrinks to 1152x648. The height
    // test then sees the reduced height, and either step only shrinks.
    if (width > roomWidth) {
      width = roomWidth;
      height = width * DefaultHeight / DefaultWidth;
    }
    if (height > roomHeight) {
      height = roomHeight;
      width = height * DefaultWidth / DefaultHeight;
    }
  }
  return SIZE{std::max<LONG>(width, 16), std::max<LONG>(height, 16)};
}

void FollowDpiChange(HWND window, LPARAM suggested) {
  // The suggested rectangle is the whole window, frame included, so it goes to SetWindowPos
  // unadjusted.
  const RECT* rect = reinterpret_cast<const RECT*>(suggested);
  SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}
