// info: the one-line description of a compressed container.
#include <iostream>

#include "common/text1252.h"
#include "maplib/compressor.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {}, {});
  if (args.Positional().size() != 1) throw tool::UsageError("one file is needed");
  tool::RequireReadableFile(args.Positional()[0]);
  maplib::SilentUserInterface ui;
  maplib::Compressor comp(ui);
  const std::string text = comp.Info(args.Positional()[0]);
  std::cout << common::Utf8From1252(text) << "\n";
  // The line also describes files that are not containers; the status says which.
  return text.find(" OrgName '") != std::string::npos ? 0 : 1;
}

const tool::Registrar kRegistrar{{"info", "FILE", "describe a compressed container", Run}};

}  // namespace
