#pragma once
// Writing small elevation tiles for the tile store and lookup tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "maplib/idzcodec.h"

namespace tiletest {

// A tile whose value at (row, col) is f(row, col), tenths of a metre.
inline void WriteTile(const std::filesystem::path& path, const std::function<int32_t(int, int)>& f) {
  std::vector<int32_t> v(maplib::kIdzValues);
  for (int r = 0; r < maplib::kIdzSize; ++r)
    for (int c = 0; c < maplib::kIdzSize; ++c) v[r * maplib::kIdzSize + c] = f(r, c);
  std::string file;
  ASSERT_TRUE(maplib::EncodeIdz(v, file));
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

inline void WriteFlatTile(const std::filesystem::path& path, int32_t value) {
  WriteTile(path, [value](int, int) { return value; });
}

}  // namespace tiletest
