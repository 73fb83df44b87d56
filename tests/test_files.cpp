#include "tests/test_files.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "plugin/settings.h"

static std::wstring FromCodePage(UINT codePage, const std::string& text) {
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

std::wstring Widen(const std::string& ansi) { return FromCodePage(CP_ACP, ansi); }

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::string ReadWholeFile(const std::wstring& path) {
  std::string bytes;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return bytes;
  std::vector<char> buffer(65536);
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), file)) > 0) bytes.append(buffer.data(), n);
  fclose(file);
  return bytes;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (file == nullptr) return false;
  bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

std::string DefaultSettingsFileText() {
  std::string out;
  for (const char* c = DefaultSettingsText; *c != '\0'; ++c) {
    if (*c == '\n') out += '\r';
    out += *c;
  }
  return out;
}

bool AnsiCannotSpell(const std::wstring& name) {
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), &narrow[0], n, nullptr, &lossy);
  return n == 0 || lossy || Widen(narrow) != name;
}
