// The container reader on arbitrary files: Explode and Info must fail with a code,
// never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "maplib/compressor.h"

namespace {
std::filesystem::path TempPath(const char* what) {
  return std::filesystem::temp_directory_path() / ("fuzz_container_" + std::to_string(::getpid()) + "_" + what);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path in = TempPath("in.cv3"), out = TempPath("out.bin");
  if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  maplib::SilentUserInterface ui;
  maplib::Compressor comp(ui);
  comp.Explode(in, out);
  comp.Info(in);
  return 0;
}
