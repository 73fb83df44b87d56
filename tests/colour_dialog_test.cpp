// The live window's colour dialog opens at the colour the game reads, not at black.
#include <gtest/gtest.h>

#include "preview/colour_dialog.h"

namespace {

TEST(ColourDialog, OpensAtTheColourTheGameReads) {
  COLORREF custom[16] = {};
  CHOOSECOLORW choose = ColourDialogAt(nullptr, 139, 92, 246, custom);
  EXPECT_TRUE(choose.Flags & CC_RGBINIT) << "without CC_RGBINIT Windows opens the dialog at black";
  EXPECT_EQ(choose.rgbResult, RGB(139, 92, 246));
  EXPECT_EQ(GetRValue(choose.rgbResult), 139);
  EXPECT_EQ(GetBValue(choose.rgbResult), 246);
  EXPECT_EQ(choose.lpCustColors, custom);
  EXPECT_EQ(choose.lStructSize, sizeof choose);
}

}  // namespace
