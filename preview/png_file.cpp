#include "preview/png_file.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <windows.h>

#include <cstdio>

static void WriteToFile(void* file, void* data, int size) {
  fwrite(data, 1, static_cast<size_t>(size), static_cast<FILE*>(file));
}

bool WritePng(const std::wstring& path, unsigned width, unsigned height, const std::vector<uint32_t>& pixels) {
  if (pixels.size() != static_cast<size_t>(width) * height) return false;
  std::vector<unsigned char> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint32_t p : pixels) {
    rgb.push_back(static_cast<unsigned char>(p >> 16));
    rgb.push_back(static_cast<unsigned char>(p >> 8));
    rgb.push_back(static_cast<unsigned char>(p));
  }
  // By its wide path: a folder in any language. Written beside it first and then given its name,
  // so that a picture appears whole or not at all, to a viewer as to a script that waits for it.
  const std::wstring part = path + L".part";
  FILE* file = _wfopen(part.c_str(), L"wb");
  if (file == nullptr) return false;
  bool written = stbi_write_png_to_func(WriteToFile, file, static_cast<int>(width), static_cast<int>(height), 3, rgb.data(),
                                        static_cast<int>(width * 3)) != 0;
  bool failed = ferror(file) != 0;
  failed = fclose(file) != 0 || failed;
  if (written && !failed && MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(part.c_str());
  return false;
}
