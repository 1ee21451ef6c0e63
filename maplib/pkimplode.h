#pragma once
// Implode and explode: our own coder for the compressed-data format of the PKWARE Data
// Compression Library, stream-compatible with it.
//
// The stream: one byte literal mode (0 binary: literals are 8 plain bits; 1 ASCII:
// literals use a fixed Huffman code tuned for text), one byte dictionary size as
// log2(size) - 6 (4, 5, 6 for 1024, 2048, 4096), then bits packed from the low bit of
// each byte upwards. Each item starts with one bit: 0 a literal, 1 a copy. A copy is a
// coded length (2..518, 519 ends the stream) and a distance: the upper six bits coded,
// the lower bits plain (2 bits for length 2, else 4..6 bits by dictionary size). The
// three Huffman codes are fixed by the format; see dclcodes.cpp.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace maplib {

// Result codes, the library's own numbering (the container shows their texts).
enum ImplodeResult : int {
  kImplodeOk = 0,
  kImplodeInvalidDictSize = 1,  // implode: dictionary size not 1024, 2048 or 4096
  kImplodeInvalidMode = 2,      // implode: mode not binary or ASCII
  kImplodeBadData = 3,          // explode: bad header or a copy reaching before the data
  kImplodeAbort = 4,            // the input ended before the end code, or the writer said stop
};

enum ImplodeMode : int { kImplodeBinary = 0, kImplodeAscii = 1 };

// Fills at most `size` bytes at `buf` and returns how many it gave; 0 is end of input.
using ImplodeReader = std::function<size_t(uint8_t* buf, size_t size)>;
// Takes `size` bytes; returning false stops the run with kImplodeAbort.
using ImplodeWriter = std::function<bool(const uint8_t* buf, size_t size)>;

// Compresses everything `read` gives until it returns 0. `dictSize` is 1024, 2048 or 4096.
int implode(const ImplodeReader& read, const ImplodeWriter& write, int mode, int dictSize);
// Expands one stream. Never reads or writes outside its buffers whatever the input;
// bytes after the end code are left unread or ignored.
int explode(const ImplodeReader& read, const ImplodeWriter& write);

// The most bytes one byte of an imploded stream can expand to: the cheapest copy per
// byte it brings is one of 518 bytes in 22 bits (flag, 7-bit length code, 8 extra bits,
// 2-bit distance code, 4 low distance bits), 188.4 bytes a byte of stream.
inline constexpr uint64_t kMaxExplodeRatio = 189;

// Whole-buffer forms. `out` is replaced.
int ImplodeBytes(std::string_view in, int mode, int dictSize, std::string& out);
// `maxOut` bounds the output: a stream that would unpack to more stops with
// kImplodeAbort, `out` holding its first `maxOut` bytes.
int ExplodeBytes(std::string_view in, std::string& out, size_t maxOut = std::string::npos);

}  // namespace maplib
