#include "check/modloader_ini.h"

#include <algorithm>

namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string Trimmed(std::string s) {
  while (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
  size_t first = 0;
  while (first < s.size() && Space(s[first])) ++first;
  size_t last = s.size();
  while (last > first && Space(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// The 8-bit text as modloader's narrow strings hold it: each byte one character.
std::wstring Wide(const std::string& s) {
  std::wstring w;
  for (char c : s) w += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return w;
}

}  // namespace

ModloaderIni ReadModloaderIni(const std::string& raw) {
  // Text mode: CR LF is LF, and Ctrl-Z ends the file.
  std::string bytes;
  for (size_t i = 0; i < raw.size() && raw[i] != '\x1A'; ++i)
    if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) bytes += raw[i];
  ModloaderIni ini;
  std::wstring section;
  bool inSection = false;
  int line = 1;
  for (size_t at = 0; at < bytes.size();) {
    // fgets into 2,048 bytes: up to 2,047 of them, through the line end.
    size_t end = std::min(bytes.find('\n', at) == std::string::npos ? bytes.size() : bytes.find('\n', at) + 1, at + 2047);
    std::string piece = bytes.substr(at, end - at);
    int number = line;
    line += static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
    at = end;
    piece = piece.substr(0, piece.find('\0'));
    piece = Trimmed(piece.substr(0, piece.find(';')));
    if (piece.empty()) continue;
    if (piece.front() == '[' && piece.back() == ']') {
      section = Wide(Trimmed(piece.substr(1, piece.size() - 2)));
      inSection = true;
      ini[section];
      continue;
    }
    size_t equals = piece.find('=');
    std::string key = equals == std::string::npos ? piece : Trimmed(piece.substr(0, equals));
    std::string value = equals == std::string::npos ? "" : Trimmed(piece.substr(equals + 1));
    std::vector<ModloaderKey>& keys = ini[inSection ? section : L""];
    // emplace: a key there already keeps its first value.
    std::wstring wideKey = Wide(key);
    if (std::none_of(keys.begin(), keys.end(), [&](const ModloaderKey& k) { return k.key == wideKey; }))
      keys.push_back({wideKey, Wide(value), number});
  }
  for (auto& entry : ini)
    std::sort(entry.second.begin(), entry.second.end(), [](const ModloaderKey& a, const ModloaderKey& b) { return a.key < b.key; });
  return ini;
}
