// pack: one file into the compressed container (level 0..2 for a 1, 2 or 4 KB
// dictionary; --text for text files).
#include <iostream>

#include "common/numtext.h"
#include "common/text1252.h"
#include "maplib/compressor.h"
#include "toolkit.h"

namespace {

// Keeps the last ratio label, which becomes the success line.
struct LastProgress : maplib::CompressorView {
  std::string text;
  void SetProgress(const maplib::ProgressText& p) override { text = p.ratio; }
};

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"level"}, {"text"});
  if (args.Positional().size() != 2) throw tool::UsageError("a source and a target are needed");
  int level = 2;
  if (auto l = args.Value("level"))
    if (!common::ParseInt(*l, level) || level < 0 || level > 2) throw tool::UsageError("level must be 0, 1 or 2");
  tool::PrintingUI ui;
  LastProgress view;
  maplib::Compressor comp(ui, &view);
  const int code = comp.Compress(args.Positional()[0], args.Positional()[1], level, args.Flag("text"));
  if (code != maplib::kCompressOk) return 1;
  std::string line = view.text;
  if (auto at = line.find("\r\n"); at != std::string::npos) line.replace(at, 2, "; ");
  std::cout << common::Utf8From1252(line) << "\n";
  return 0;
}

const tool::Registrar kRegistrar{
    {"pack", "SRC DST [--level 0|1|2] [--text]", "pack a file into a compressed container (.CV3)", Run}};

}  // namespace
