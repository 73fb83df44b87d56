#include "tests/fresh_game.h"

#include "instruments/child_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

std::string caseFolder;

static const char FolderFlag[] = "--fresh-game-folder=";

void ParseFreshGameFlag(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (strncmp(argv[i], FolderFlag, sizeof FolderFlag - 1) == 0) caseFolder = argv[i] + sizeof FolderFlag - 1;
}

void CopyPluginInto(const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::string source = BinaryFolder() + "\\Glowmarkers.asi";
  std::string target = folder + "\\Glowmarkers.asi";
  ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE)) << "copy " << source << " to " << target;
}

bool InFreshGame() {
  if (!caseFolder.empty()) return true;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::string safeName = name;
  for (char& c : safeName)
    if (c == '/') c = '_';

  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "glowmarkers-tests\\" + safeName;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);

  std::string commandLine = "\"" + ProgramPath() + "\" --gtest_filter=" + name + " \"" + FolderFlag + folder + "\"";
  unsigned long exitCode = 0;
  // Below ctest's limit, so that a hang names the test and shows what it printed so far.
  const unsigned long limitMs = 240000;
  std::string output = RunProcess(commandLine, &exitCode, limitMs);
  if (exitCode == ProcessStuck)
    ADD_FAILURE() << "the stand-in game process of " << name << " did not end within " << limitMs / 1000
                  << " s and was stopped:\n" << output;
  else
    EXPECT_EQ(exitCode, 0ul) << "the stand-in game process of " << name << " failed (exit code 0x" << std::hex
                            << exitCode << "):\n" << output;
  if (exitCode == 0) std::filesystem::remove_all(folder, ignored);
  return false;
}

#include "standin/stand_in_game.h"

void* StartPlugin() {
  HMODULE plugin = LoadPluginFrom(caseFolder.c_str());
  EXPECT_NE(plugin, nullptr) << "LoadLibrary failed: " << GetLastError();
  if (plugin == nullptr) return nullptr;
  EXPECT_TRUE(ControlPluginClock(plugin));
  bool patched = WaitForPatches(InstallerTimeoutMs);
  EXPECT_TRUE(patched) << "the plug-in did not patch both routines";
  return patched ? plugin : nullptr;
}
