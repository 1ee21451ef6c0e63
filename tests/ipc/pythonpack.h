#pragma once
// Python's struct module as the second opinion on the block layouts: the test writes the
// fields with Python and compares the bytes with ours.
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace ipctest {

// Runs `body` after helpers that fill `b` (a bytearray of `size` bytes): ext(v) gives the
// 10 bytes of an 80-bit extended, sstr(off, cap, s) writes a length-prefixed string,
// ztext(off, size, s) a zero-terminated one. Returns b's bytes, or empty with the error.
inline std::vector<uint8_t> PythonBlock(size_t size, const std::string& body, std::string& error) {
  const std::string script = R"(import struct, math, sys
b = bytearray()" + std::to_string(size) +
                             R"()
def ext(v):
    if v == 0:
        return bytes(10)
    sign = 0x8000 if v < 0 else 0
    m, e = math.frexp(abs(v))
    return struct.pack('<QH', int(m * 2**64), (e - 1 + 16383) | sign)
def sstr(off, cap, s):
    n = min(len(s), cap)
    b[off] = n
    b[off + 1:off + 1 + n] = s[:n]
def ztext(off, size, s):
    n = min(len(s), size - 1)
    b[off:off + n] = s[:n]
)" + body + "\nsys.stdout.write(b.hex())\n";
  const auto r = testsupport::RunProgram({"python3", "-c", script});
  std::vector<uint8_t> bytes;
  if (r.exitCode != 0) {
    error = r.err;
    return bytes;
  }
  for (size_t i = 0; i + 1 < r.out.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(r.out.substr(i, 2), nullptr, 16)));
  return bytes;
}

}  // namespace ipctest
