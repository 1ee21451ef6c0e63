// The whole-buffer forms of implode and explode; the coders themselves are in
// implode.cpp and explode.cpp, their shared codes in dclcodes.{h,cpp}.
#include "maplib/pkimplode.h"

#include <algorithm>
#include <cstring>

namespace maplib {

namespace {
ImplodeReader BufferReader(std::string_view in, size_t& at) {
  return [in, &at](uint8_t* buf, size_t size) {
    const size_t n = std::min(size, in.size() - at);
    std::memcpy(buf, in.data() + at, n);
    at += n;
    return n;
  };
}
ImplodeWriter StringWriter(std::string& out, size_t maxOut = std::string::npos) {
  return [&out, maxOut](const uint8_t* buf, size_t size) {
    const size_t room = maxOut - std::min(maxOut, out.size());
    out.append(reinterpret_cast<const char*>(buf), std::min(size, room));
    return size <= room;
  };
}
}  // namespace

int ImplodeBytes(std::string_view in, int mode, int dictSize, std::string& out) {
  out.clear();
  size_t at = 0;
  return implode(BufferReader(in, at), StringWriter(out), mode, dictSize);
}

int ExplodeBytes(std::string_view in, std::string& out, size_t maxOut) {
  out.clear();
  size_t at = 0;
  return explode(BufferReader(in, at), StringWriter(out, maxOut));
}

}  // namespace maplib
