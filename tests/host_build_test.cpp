#include <gtest/gtest.h>

#include <windows.h>

#include "hooks/host_build.h"

namespace {

// The build check reads only where a read cannot fault.
TEST(HostBuild, ReadsAWordOnlyFromCommittedReadableMemory) {
  uint8_t* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 5 * 4096, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(VirtualAlloc(pages, 4 * 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
  for (int i = 0; i < 4; ++i) *reinterpret_cast<uint32_t*>(pages + i * 4096) = 0x94BF;
  DWORD old;
  ASSERT_TRUE(VirtualProtect(pages + 1 * 4096, 4096, PAGE_EXECUTE_READ, &old));
  ASSERT_TRUE(VirtualProtect(pages + 2 * 4096, 4096, PAGE_NOACCESS, &old));
  ASSERT_TRUE(VirtualProtect(pages + 3 * 4096, 4096, PAGE_READWRITE | PAGE_GUARD, &old));
  struct Case {
    const char* what;
    uintptr_t address;
    bool readable;
  } cases[] = {
      {"read-write", reinterpret_cast<uintptr_t>(pages), true},
      {"execute-read", reinterpret_cast<uintptr_t>(pages + 4096), true},
      {"no access", reinterpret_cast<uintptr_t>(pages + 2 * 4096), false},
      {"guard page", reinterpret_cast<uintptr_t>(pages + 3 * 4096), false},
      {"reserved, not committed", reinterpret_cast<uintptr_t>(pages + 4 * 4096), false},
      {"nothing mapped", 0x10, false},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    EXPECT_EQ(ReadHostWord(c.address, &value), c.readable) << c.what;
    if (c.readable) {
      EXPECT_EQ(value, 0x94BFu) << c.what;
    }
  }
  // The guard page was not tripped: it still guards.
  MEMORY_BASIC_INFORMATION info;
  VirtualQuery(pages + 3 * 4096, &info, sizeof info);
  EXPECT_TRUE(info.Protect & PAGE_GUARD);
  VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
