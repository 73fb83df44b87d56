// How the live window asks Windows' colour dialog for the colour of red markers: it opens at the
// colour the game reads (CC_RGBINIT; without it the dialog starts at black), with its full part
// open.
#pragma once

#include <windows.h>

#include <commdlg.h>

inline CHOOSECOLORW ColourDialogAt(HWND owner, int red, int green, int blue, COLORREF custom[16]) {
  CHOOSECOLORW choose = {};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = owner;
  choose.rgbResult = RGB(red, green, blue);
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  return choose;
}
