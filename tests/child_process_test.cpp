// The tests' own runner of programs: a program that runs past its time limit is stopped and
// said to be stuck, and one within it ends as it ends.
#include <gtest/gtest.h>

#include <windows.h>

#include "instruments/child_process.h"

namespace {

// ping waits a second between its tries, on this machine's own loopback address.
TEST(ChildProcess, StopsAProgramPastItsTimeLimit) {
  unsigned long exitCode = 0;
  DWORD started = GetTickCount();
  std::string output = RunProcess("ping -n 30 127.0.0.1", &exitCode, 1000);
  DWORD took = GetTickCount() - started;
  EXPECT_EQ(exitCode, ProcessStuck) << output;
  EXPECT_LT(took, 15000u) << "the limit of 1 s did not stop a program of 30 s";
  EXPECT_NE(output.find("did not end in time"), std::string::npos) << output;
}

TEST(ChildProcess, LeavesAProgramWithinItsTimeLimitAlone) {
  unsigned long exitCode = 1;
  std::string output = RunProcess("ping -n 2 127.0.0.1", &exitCode, 60000);
  EXPECT_EQ(exitCode, 0u) << output;
  EXPECT_EQ(output.find("did not end in time"), std::string::npos) << output;
}

}  // namespace
