#pragma once
// The elevation tile (".idz"): 450 x 450 signed 32-bit values, elevations in tenths of a
// metre, 2147483647 for "no data", stored row after row (row 0 south, column 0 east).
// Each value is written as its difference from a prediction made from the values
// before it in its row and column, and the difference bytes are imploded (binary, 4096).
//
// Difference bytes: -125..127 one signed byte; 0x82 the no-data value with no
// prediction; 0x81 and 16 bits high byte first for -32768..32767; 0x80 and 32 bits
// high byte first for anything else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace maplib {

constexpr int kIdzSize = 450;
constexpr int kIdzValues = kIdzSize * kIdzSize;
constexpr int32_t kIdzNoData = 2147483647;
// No ground lies 100 km above or below sea level (tenths of a metre): a tile holding
// such a value is damaged. One damaged byte throws off every value predicted from it,
// so damage nearly always shows this far out.
constexpr int32_t kIdzLowestTenths = -1000000, kIdzHighestTenths = 1000000;
// The difference bytes of a tile take at most five bytes a value.
constexpr size_t kIdzMaxResidualBytes = 5 * static_cast<size_t>(kIdzValues);
// A tile file is at most its difference bytes imploded: nine bits a literal at worst,
// plus the stream's head and end code; more than this is no tile.
constexpr size_t kIdzMaxFileBytes = kIdzMaxResidualBytes * 9 / 8 + 64;

// The difference bytes of a tile (before implosion). False when `values` is not
// 202,500 long or holds a value the format cannot carry: a real value whose difference
// from its prediction comes out as 2147483647 would read back as "no data".
bool EncodeIdzResiduals(const std::vector<int32_t>& values, std::string& bytes);
// Reverses EncodeIdzResiduals. False when the bytes end before the last value; bytes
// after it are ignored.
bool DecodeIdzResiduals(std::string_view bytes, std::vector<int32_t>& values);

// A whole tile file: residuals imploded in binary mode with the 4096-byte dictionary.
bool EncodeIdz(const std::vector<int32_t>& values, std::string& file);
// False when the file does not explode or its bytes do not decode; only the first
// kIdzMaxResidualBytes are unpacked.
bool DecodeIdz(std::string_view file, std::vector<int32_t>& values);

}  // namespace maplib
