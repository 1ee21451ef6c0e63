#pragma once
// Internal to implode.cpp and explode.cpp; not part of the maplib interface (callers use
// pkimplode.h). The fixed codes of the PKWARE Data Compression Library's implode stream,
// shared by the compressor and the expander.
//
// The stream: a header byte for the literal mode (0 binary, 1 ASCII), one for the
// dictionary size as log2(size) - 6, then bits from the low bit of each byte upwards:
// per item a flag bit, then a literal code or a copy (length code and plain bits,
// distance code for the upper six bits and plain lower bits). The three Huffman codes
// (ASCII literals, length symbols, upper distance bits) are fixed by the format; their
// code lengths are in dclcodes.cpp. Codes are canonical (shorter first, then by symbol)
// but stored complemented and first bit first: the all-zero canonical code of the
// shortest length is sent as all ones.
#include <array>
#include <cstddef>
#include <cstdint>

namespace maplib::dcl {

// Length symbols 0..15: code lengths, the smallest length of each symbol and the
// number of plain bits that follow (symbol 1 is length 2; 15 with extra 255 is 519,
// the end code).
inline constexpr std::array<uint8_t, 16> kLengthBits = {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
inline constexpr std::array<uint16_t, 16> kLengthBase = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr std::array<uint8_t, 16> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr int kEndLength = 519;
inline constexpr int kMaxMatch = 518;

// The bits of each symbol as they go into the stream (low bit first) and their count.
struct Code {
  uint16_t bits;
  uint8_t length;
};

// A decoding table indexed by the next `Bits` stream bits: symbol and code length.
template <int Bits>
struct DecodeTable {
  std::array<uint16_t, 1 << Bits> symbol{};
  std::array<uint8_t, 1 << Bits> length{};
};

// The three codes in both directions, built once from the code lengths.
struct Codebook {
  std::array<Code, 256> literal;
  std::array<Code, 16> length;
  std::array<Code, 64> distance;
  DecodeTable<13> literalTable;
  DecodeTable<7> lengthTable;
  DecodeTable<8> distanceTable;
  // For each copy length 2..519: length code and plain bits packed, and their count.
  std::array<uint32_t, kEndLength + 1> lengthPacked{};
  std::array<uint8_t, kEndLength + 1> lengthPackedBits{};

  Codebook();
};

// The one shared codebook, built on first use.
const Codebook& Book();

// The header's dictionary-size byte for 1024, 2048 or 4096 bytes (4, 5, 6); 0 for any
// other size.
int DictBitsOf(int dictSize);

}  // namespace maplib::dcl
