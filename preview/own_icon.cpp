#include "preview/own_icon.h"

void ShowOwnIcon(HWND window) {
  // Loaded once at each size, shared by every window: LR_SHARED icons are never destroyed.
  HINSTANCE program = GetModuleHandleW(nullptr);
  HANDLE bigIcon = LoadImageW(program, MAKEINTRESOURCEW(OwnIconResource), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                          GetSystemMetrics(SM_CYICON), LR_SHARED);
  HANDLE smallIcon = LoadImageW(program, MAKEINTRESOURCEW(OwnIconResource), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                            GetSystemMetrics(SM_CYSMICON), LR_SHARED);
  if (bigIcon != nullptr) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  if (smallIcon != nullptr) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}
