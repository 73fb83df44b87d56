#include <gtest/gtest.h>

#include "host/game_host.h"
#include "tests/fresh_game.h"

int main(int argc, char** argv) {
  KeepStandardHandlesToOneself();
  ParseFreshGameFlag(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  PrepareGame();
  return RUN_ALL_TESTS();
}
