// unpack: a compressed container back into its file, with its size and CRC checked.
#include <iostream>

#include "maplib/compressor.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {}, {});
  if (args.Positional().size() != 2) throw tool::UsageError("a container and a target are needed");
  tool::PrintingUI ui;
  maplib::Compressor comp(ui);
  const int code = comp.Explode(args.Positional()[0], args.Positional()[1]);
  if (code != maplib::kCompressOk) return 1;
  std::cout << "unpacked " << args.Positional()[0] << " to " << args.Positional()[1] << "\n";
  return 0;
}

const tool::Registrar kRegistrar{{"unpack", "SRC DST", "unpack a compressed container (.CV3)", Run}};

}  // namespace
