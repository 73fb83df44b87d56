// A DLL that stands in for an .asi loader in the folder check's fixtures: like a loader, it
// holds the pattern of the files it would look for, as 8-bit or (LOADER_WIDE) UTF-16 text. As
// the classic loader (LOADER_CLASSIC) it names the game's own file it loads by name, spelt as
// that loader spells it (lower case, no extension); as the newer one (LOADER_ULTIMATE) it
// exports the function by which that loader is known, and as an older version of it
// (LOADER_ULTIMATE_OLD) the functions of the DLLs it stood in for. Built for 64-bit Windows
// too, as the download of a loader that the 32-bit game cannot load.
#include <windows.h>

#ifdef __cplusplus
#define C_NAME extern "C"
#else
#define C_NAME
#endif

#ifdef LOADER_CLASSIC
C_NAME __attribute__((used)) const char originalFile[] = "vorbishooked";
#endif
#ifdef LOADER_ULTIMATE
C_NAME __declspec(dllexport) int IsUltimateASILoader(void) { return 1; }
// The newer loader carries two DLLs inside it, and the version block of one (2.3.0.12) stands in
// its file before the loader's own version resource: the loader is told by the resource that
// its resource directory names, never by the first block in its bytes.
C_NAME __attribute__((used, aligned(4))) const unsigned char innerVersion[] = {
    0x5C, 0x00, 0x34, 0x00, 0x00, 0x00,                                                    // lengths, type
    'V', 0, 'S', 0, '_', 0, 'V', 0, 'E', 0, 'R', 0, 'S', 0, 'I', 0, 'O', 0, 'N', 0, '_', 0,  // key
    'I', 0, 'N', 0, 'F', 0, 'O', 0, 0, 0, 0, 0,                                            // and padding
    0xBD, 0x04, 0xEF, 0xFE, 0x00, 0x00, 0x01, 0x00,                                        // signature, version
    0x03, 0x00, 0x02, 0x00, 0x0C, 0x00, 0x00, 0x00,                                        // file version 2.3.0.12
    0x03, 0x00, 0x02, 0x00, 0x0C, 0x00, 0x00, 0x00};
#endif
// The newer loader before it exported IsUltimateASILoader: one DLL standing in for DirectInput,
// DirectSound and WinINet, that would load the game's own vorbisFile.dll as vorbisHooked.dll.
#ifdef LOADER_ULTIMATE_OLD
C_NAME __declspec(dllexport) long WINAPI DirectInput8Create(void*, unsigned long, void*, void**, void*) { return -1; }
C_NAME __declspec(dllexport) long WINAPI DirectSoundCreate8(void*, void**, void*) { return -1; }
C_NAME __declspec(dllexport) void* WINAPI InternetOpenA(const char*, unsigned long, const char*, const char*, unsigned long) { return 0; }
C_NAME __attribute__((used)) const char originalFile[] = "vorbisHooked.dll";
#endif

#ifdef LOADER_WIDE
C_NAME __attribute__((used)) const wchar_t asiPattern[] = L"scripts\\*.asi";
#else
C_NAME __attribute__((used)) const char asiPattern[] = "scripts\\*.asi";
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
