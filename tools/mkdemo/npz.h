#pragma once
// Reading NumPy ".npz" archives (a zip of ".npy" arrays), as far as the terrain sample
// needs: stored or deflated members, little-endian int16 and float64 arrays in C order.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mkdemo {

struct NpyArray {
  std::string descr;          // "<i2", "<f8"
  std::vector<size_t> shape;  // empty for a scalar
  std::vector<uint8_t> data;  // raw little-endian values
  size_t Count() const;
  int16_t I16(size_t i) const;
  double F64(size_t i) const;
};

// Members by name without the ".npy" suffix. False with `error` when the archive or a
// member cannot be read.
bool ReadNpz(const std::filesystem::path& path, std::map<std::string, NpyArray>& arrays, std::string& error);

}  // namespace mkdemo
