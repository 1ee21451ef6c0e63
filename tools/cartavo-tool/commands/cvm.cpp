// cvm-extract and cvm-pack: compressed map files to and from 8-bit palette bitmaps.
#include <iostream>

#include "common/numtext.h"
#include "maplib/cvmfile.h"
#include "toolkit.h"

namespace {

// Without --NAME the default caller id is returned; otherwise the text must parse as a whole
// number from 0 to 0xFFFFFFFF, so "--caller-id -1" or "--caller-id 4294967296" is a usage error
// that names the option.
uint32_t IdOption(const tool::Args& args, const char* name) {
  const auto text = args.Value(name);
  if (!text) return maplib::kDefaultCvmCallerId;
  long long v;
  // The range is checked before the cast because static_cast to uint32_t would silently wrap,
  // turning -1 into 4294967295.
  if (!common::ParseInt(*text, v) || v < 0 || v > 0xFFFFFFFFll) throw tool::UsageError(std::string("bad --") + name);
  return static_cast<uint32_t>(v);
}

int Extract(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"caller-id"}, {});
  if (args.Positional().size() != 2) throw tool::UsageError("a source and a target are needed");
  std::string cause;
  const int32_t code =
      maplib::DLL_ExtractMap(args.Positional()[0], args.Positional()[1], IdOption(args, "caller-id"), &cause);
  if (code != maplib::kExtractOk) {
    const std::string text = maplib::ExtractCodeText(code);
    // A code with no known text is shown as "code N", and the cause is added only when the
    // extractor filled it in.
    std::cerr << "cartavo-tool cvm-extract: " << (text.empty() ? "code " + std::to_string(code) : text)
              << (cause.empty() ? "" : ": " + cause) << "\n";
    return 1;
  }
  return 0;
}

int Pack(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"publisher-id"}, {});
  if (args.Positional().size() != 2) throw tool::UsageError("a source and a target are needed");
  maplib::PaletteImage image;
  std::string error;
  // The bitmap is read before anything is written, and one error string reports whichever step
  // failed; the publisher id is parsed only after a successful read, so a bad --publisher-id shows
  // up only then.
  if (!maplib::ReadBmp8(args.Positional()[0], image, error) ||
      !maplib::WriteCvm(args.Positional()[1], image, IdOption(args, "publisher-id"), error)) {
    std::cerr << "cartavo-tool cvm-pack: " << error << "\n";
    return 1;
  }
  return 0;
}

const tool::Registrar kExtract{
    {"cvm-extract", "SRC.CVM DST.bmp [--caller-id N]", "unpack a compressed map into an 8-bit bitmap", Extract}};
const tool::Registrar kPack{
    {"cvm-pack", "SRC.bmp DST.CVM [--publisher-id N]", "pack an 8-bit palette bitmap as a compressed map", Pack}};

}  // namespace
