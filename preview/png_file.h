#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes 0x00RRGGBB pixels, row by row, as an RGB PNG; false when the file cannot be written.
bool WritePng(const std::wstring& path, unsigned width, unsigned height, const std::vector<uint32_t>& pixels);
