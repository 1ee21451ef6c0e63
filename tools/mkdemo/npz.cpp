/*
 * Reads the arrays from a NumPy .npz archive, which is a zip of .npy files. ReadNpz walks the
 * zip's local headers in order and takes each member as stored or inflated. ParseNpy turns each
 * member into an NpyArray holding its type string, shape and raw little-endian bytes, and the map
 * is keyed by member name without ".npy". Count, I16 and F64 then index into those bytes.
 */
#include "tools/mkdemo/npz.h"

#include <zlib.h>

#include <cstring>
#include <fstream>

#include "common/binary.h"

namespace mkdemo {

size_t NpyArray::Count() const {
  size_t n = 1;
  // An empty shape, which is a scalar, gives a count of 1.
  for (size_t s : shape) n *= s;
  return n;
}
int16_t NpyArray::I16(size_t i) const { return common::ReadI16LE(data.data() + 2 * i); }
double NpyArray::F64(size_t i) const { return common::ReadF64LE(data.data() + 8 * i); }

namespace {

bool Inflate(const uint8_t* in, size_t inSize, size_t outSize, std::vector<uint8_t>& out) {
  out.assign(outSize, 0);
  z_stream z{};
  // Negative window bits make zlib expect raw deflate with no zlib header.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;  // zip members are raw deflate
  z.next_in = const_cast<uint8_t*>(in);
  z.avail_in = static_cast<uInt>(inSize);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(outSize);
  // A single Z_FINISH call works because the output buffer is already sized from the zip header.
  // Success needs both the stream's end and exactly outSize bytes.
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return rc == Z_STREAM_END && z.total_out == outSize;
}

// The header is a Python dict literal: {'descr': '<i2', 'fortran_order': False, 'shape': (344, 403), }
bool ParseNpy(const std::vector<uint8_t>& file, NpyArray& a, std::string& error) {
  if (file.size() < 10 || std::memcmp(file.data(), "\x93NUMPY", 6) != 0) {
    error = "not an npy array";
    return false;
  }
  size_t headerLen, start;
  // Format version 1 stores a 2-byte header length at offset 8, so data starts after byte 10. Any
  // other version is read as a 4-byte length, with the header starting at 12.
  if (file[6] == 1) {
    headerLen = common::ReadU16LE(file.data() + 8);
    start = 10;
  } else {
    headerLen = common::ReadU32LE(file.data() + 8);
    start = 12;
  }
  if (start + headerLen > file.size()) {
    error = "npy header cut short";
    return false;
  }
  const std::string h(reinterpret_cast<const char*>(file.data() + start), headerLen);
  auto valueAfter = [&](const char* key) -> size_t {
    const size_t k = h.find(key);
    // This returns the position just after the colon that follows the key, or npos if the key is
    // absent.
    return k == std::string::npos ? k : h.find(':', k) + 1;
  };
  size_t p = valueAfter("'descr'");
  if (p == std::string::npos) return error = "npy header without descr", false;
  const size_t q1 = h.find('\'', p), q2 = h.find('\'', q1 + 1);
  a.descr = h.substr(q1 + 1, q2 - q1 - 1);
  if (h.find("'fortran_order': True") != std::string::npos) return error = "Fortran order not supported", false;
  p = valueAfter("'shape'");
  const size_t open = h.find('(', p), close = h.find(')', open);
  a.shape.clear();
  std::string dims = h.substr(open + 1, close - open - 1), num;
  // The appended comma flushes the last number. "(344, 403)" gives {344, 403}, "(5,)" gives {5},
  // and "()" gives an empty shape.
  for (char c : dims + ",") {
    if (c >= '0' && c <= '9')
      num += c;
    else if (c == ',' && !num.empty())
      a.shape.push_back(std::stoul(num)), num.clear();
  }
  // Only little-endian 16-bit integers and 64-bit floats are accepted, with element widths of 2
  // and 8 bytes.
  const size_t width = a.descr == "<i2" ? 2 : a.descr == "<f8" ? 8 : 0;
  if (width == 0) return error = "unsupported npy type " + a.descr, false;
  const size_t bytes = a.Count() * width, data = start + headerLen;
  if (file.size() < data + bytes) return error = "npy data cut short", false;
  a.data.assign(file.begin() + static_cast<long>(data), file.begin() + static_cast<long>(data + bytes));
  return true;
}

}  // namespace

bool ReadNpz(const std::filesystem::path& path, std::map<std::string, NpyArray>& arrays, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = "cannot open " + path.string(), false;
  const std::vector<uint8_t> zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Walk the local file headers; the sample has no data descriptors (sizes are in the
  // headers), which is how NumPy writes its archives.
  size_t p = 0;
  // The walk stops at the first 30 bytes that do not begin with the local file header signature,
  // normally the central directory. Flags sit at offset 6, the method at 8, the compressed and
  // uncompressed sizes at 18 and 22, and the name and extra-field lengths at 26 and 28.
  while (p + 30 <= zip.size() && common::ReadU32LE(zip.data() + p) == 0x04034b50u) {
    const uint8_t* h = zip.data() + p;
    const uint16_t flags = common::ReadU16LE(h + 6), method = common::ReadU16LE(h + 8);
    uint64_t packed = common::ReadU32LE(h + 18), size = common::ReadU32LE(h + 22);
    const uint16_t nameLen = common::ReadU16LE(h + 26), extraLen = common::ReadU16LE(h + 28);
    // Flag bit 3 means the sizes follow the data instead of sitting in this header.
    if (flags & 8) return error = "zip data descriptors not supported", false;
    std::string name(reinterpret_cast<const char*>(h + 30), nameLen);
    // Zip64: the sizes are in the extra field.
    const uint8_t* extra = h + 30 + nameLen;
    for (size_t e = 0; e + 4 <= extraLen;) {
      const uint16_t id = common::ReadU16LE(extra + e), len = common::ReadU16LE(extra + e + 2);
      // The Zip64 record (id 1) holds the uncompressed size first, then the compressed size, each
      // in 8 bytes.
      if (id == 1 && len >= 16) {
        size = common::ReadU64LE(extra + e + 4);
        packed = common::ReadU64LE(extra + e + 12);
      }
      e += 4 + len;
    }
    const size_t dataAt = p + 30 + nameLen + extraLen;
    if (dataAt + packed > zip.size()) return error = "zip member " + name + " cut short", false;
    std::vector<uint8_t> file;
    // Method 0 is stored and method 8 is deflate; any other method is an error.
    if (method == 0)
      file.assign(zip.begin() + static_cast<long>(dataAt), zip.begin() + static_cast<long>(dataAt + packed));
    else if (method != 8 || !Inflate(zip.data() + dataAt, packed, size, file))
      return error = "cannot unpack zip member " + name, false;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".npy") == 0) name.resize(name.size() - 4);
    NpyArray a;
    if (!ParseNpy(file, a, error)) return error = name + ": " + error, false;
    // A repeated member name overwrites the earlier array.
    arrays[name] = std::move(a);
    p = dataAt + packed;
  }
  // An archive with no readable members, or a file that is not a zip at all, ends here.
  if (arrays.empty()) return error = "no arrays in " + path.string(), false;
  return true;
}

}  // namespace mkdemo
