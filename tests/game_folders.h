// The executables and game folders the folder check's and the mends' tests make: small 32-bit
// executables with each build signature and without, the built loaders' stubs and copies, game
// folders below the temporary folder, and the check run as a player runs it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// ---------- small 32-bit executables ----------

struct Section {
  uint32_t virtualAddress;  // relative to the image base 0x400000
  uint32_t fileOffset;
  std::string bytes;
};

std::string Word(uint32_t value);
// A PE32 file whose sections hold the given bytes at the given file offsets; resources, when
// given, is where its resource directory stands.
std::string Executable(const std::vector<Section>& sections, WORD machine = IMAGE_FILE_MACHINE_I386, IMAGE_DATA_DIRECTORY resources = {});
std::string Bytes(const uint8_t (&bytes)[4]);
std::string CodeStarting(const std::string& first);
std::string UsExecutable();
std::string UsOriginalExecutable();
std::string UsExecutableWithManifest(const std::string& manifest);
// The DLLs the 1.0 US gta_sa.exe names in its import table, as it spells them.
extern const char* const GameImports[10];
// The 1.0 US executable with its import table, in a section of its own at 0x600000, and after
// it the text `held` (DLL names the program would load by name at run time, or text that only
// mentions one). A DLL given as "KERNEL32.dll!GetStartupInfoA!Sleep" is imported with those
// functions, by name.
std::string UsExecutableWithImports(const std::string& held = "",
                                    const std::vector<const char*>& dlls = std::vector<const char*>(GameImports, GameImports + 10));
std::string OtherBuildExecutable();

// ---------- game folders ----------

void Write(const std::wstring& path, const std::string& bytes);
// Every file and folder below root with its size and time: what "changes nothing" compares.
std::map<std::wstring, std::pair<uintmax_t, long long>> Snapshot(const std::wstring& root);

struct CheckRun {
  unsigned long exitCode;
  std::string output;
};
// GlowmarkersPreview.exe with these arguments, as a player runs it.
CheckRun Check(const std::wstring& arguments);

std::wstring FreshFolderPath(const std::wstring& name);
// An empty folder of that name below the temporary folder's glowmarkers-check.
std::wstring FreshFolder(const std::wstring& name);

std::string Built(const wchar_t* name);
std::string Plugin();
// Real DLLs: loaders hold "*.asi" (as 8-bit or UTF-16 text); the game's own vorbisFile.dll and a
// graphics mod of a loader's name do not, and have no Glowmarkers version resource.
std::string Loader();
std::string WideLoader();
std::string OtherDll();
std::string ClassicLoader();
std::string UltimateLoader();
std::string OlderUltimateLoader();
// The newer loader as releases that carry their version: 7.8.0 and 9.7.2.
std::string UltimateLoader78();
std::string UltimateLoader97();
std::string SixtyFourBitLoader();

// A game folder that the check passes: the 1.0 US executable, the classic loader, one copy in
// scripts\ with no settings file yet.
void MakeGoodGame(const std::wstring& game);

// ---------- a game that runs ----------

// The stand-in game running as gta_sa.exe from a game folder, as a player's game runs while the
// check reads it; stopped whatever way the test leaves.
struct RunningStandIn {
  PROCESS_INFORMATION process = {};
  ~RunningStandIn();
};
// Starts game\gta_sa.exe --play with the arguments; true once it has loaded what they name. A
// game that ends first fails at once, with its exit code.
bool StartGame(const std::wstring& game, const std::wstring& arguments, RunningStandIn* running);
