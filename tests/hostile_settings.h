// Settings files players and accidents make: garbage, huge files, odd encodings, values at and
// beyond 32 bits, NUL bytes, headings left open. The reliability suite loads the plug-in with
// each; the folder check reads each as well.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

enum class SettingsPlace { File, ReadOnlyFile, Folder, FileNearMaxPath };

struct HostileSettingsCase {
  const char* name;
  std::string text;  // the file's bytes
  SettingsPlace place;
};

std::vector<HostileSettingsCase> HostileSettingsCases();

// A test's name for the case, not its bytes.
void PrintTo(const HostileSettingsCase& c, std::ostream* out);
