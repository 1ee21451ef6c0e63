// The fixed codes of the PKWARE Data Compression Library's implode stream (see
// dclcodes.h for the stream layout): the code lengths of the literal and distance codes,
// and the codebook built from them for implode.cpp and explode.cpp.
#include "maplib/dclcodes.h"

namespace maplib::dcl {
namespace {

// Literals in ASCII mode, by byte value. Tuned for English text: blank, e, t, a, o ...
// are short; the upper half of the code page is 12 or 13 bits.
constexpr std::array<uint8_t, 256> kLiteralBits = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,  // 00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,  // 10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,   // 20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,  // 30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,   // 40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,   // 50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,   // 60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,  // 70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // A0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // B0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // C0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // D0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,  // E0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // F0
};

// The upper six bits of a distance, symbols 0..63.
constexpr std::array<uint8_t, 64> kDistanceBits = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

constexpr int kMaxCodeBits = 13;  // the longest code: rare ASCII literals

// The stream form of the canonical code with these lengths: complemented, first bit first.
template <size_t N>
std::array<Code, N> StreamCodes(const std::array<uint8_t, N>& lengths) {
  std::array<int, kMaxCodeBits + 2> count{}, next{};
  for (uint8_t l : lengths) ++count[l];
  count[0] = 0;
  int code = 0;
  for (int l = 1; l <= kMaxCodeBits; ++l) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  std::array<Code, N> out{};
  for (size_t s = 0; s < N; ++s) {
    const int l = lengths[s];
    const int canonical = next[l]++;
    const int sent = ~canonical & ((1 << l) - 1);  // complemented ...
    int reversed = 0;                              // ... and most significant bit first
    for (int b = 0; b < l; ++b) reversed |= ((sent >> (l - 1 - b)) & 1) << b;
    out[s] = {static_cast<uint16_t>(reversed), static_cast<uint8_t>(l)};
  }
  return out;
}

// Every `Bits`-bit index whose low bits are a symbol's code maps to that symbol.
template <int Bits, size_t N>
DecodeTable<Bits> MakeDecodeTable(const std::array<Code, N>& codes) {
  DecodeTable<Bits> t;
  for (size_t s = 0; s < N; ++s)
    for (int fill = codes[s].bits; fill < (1 << Bits); fill += 1 << codes[s].length) {
      t.symbol[fill] = static_cast<uint16_t>(s);
      t.length[fill] = codes[s].length;
    }
  return t;
}

}  // namespace

Codebook::Codebook()
    : literal(StreamCodes(kLiteralBits)),
      length(StreamCodes(kLengthBits)),
      distance(StreamCodes(kDistanceBits)),
      literalTable(MakeDecodeTable<13>(literal)),
      lengthTable(MakeDecodeTable<7>(length)),
      distanceTable(MakeDecodeTable<8>(distance)) {
  for (int s = 0; s < 16; ++s)
    for (int extra = 0; extra < (1 << kLengthExtra[s]); ++extra) {
      const int len = kLengthBase[s] + extra;
      lengthPacked[len] = length[s].bits | (uint32_t(extra) << length[s].length);
      lengthPackedBits[len] = static_cast<uint8_t>(length[s].length + kLengthExtra[s]);
    }
}

const Codebook& Book() {
  static const Codebook book;
  return book;
}

int DictBitsOf(int dictSize) {
  switch (dictSize) {
    case 1024: return 4;
    case 2048: return 5;
    case 4096: return 6;
    default: return 0;
  }
}

}  // namespace maplib::dcl
