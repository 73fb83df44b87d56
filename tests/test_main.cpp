#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "standin/stand_in_game.h"
#include "tests/fresh_game.h"

int main(int argc, char** argv) {
  KeepStandardHandlesToOneself();
  ParseFreshGameFlag(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  PrepareGame();
  int result = RUN_ALL_TESTS();
  if (!caseFolder.empty()) {
    // A stand-in game process ends at once when its verdict is out, as a game that is closed
    // does: the detach of its DLLs shows nothing, and under Wine on a loaded machine it once held
    // such an exit for minutes after the test had passed.
    fflush(stdout);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  }
  return result;
}
