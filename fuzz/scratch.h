#pragma once
// A private folder for the fuzz targets whose readers take a file, and the input written
// into it under the name the reader expects.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzsupport {

inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "cartavo-fuzz-XXXXXX").string();
    return std::filesystem::path(mkdtemp(t.data()));
  }();
  return dir;
}

inline std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::filesystem::path file = Scratch() / name;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

}  // namespace fuzzsupport
