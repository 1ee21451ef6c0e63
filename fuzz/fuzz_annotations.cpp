// Annotation files come from users, scripts and other people's discs. The input is read
// as the main annotation file of a load (no automatic file), written back as the viewer
// would save it, and that text read again; every step must finish without a crash or a
// sanitizer report. Without includes, the rewrite must keep every waypoint of the main
// file: a saved file that reads back shorter has lost the user's work.
//
// The input lives in a scratch folder of this process, where "<I ...>" of a bare name
// looks beside the including file: "input.hwp" is the input itself (the loop guard),
// "part.hwp" a small file that includes the input back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "annotations/annotationreader.h"
#include "annotations/annotationwriter.h"

namespace {

namespace fs = std::filesystem;
using namespace annotations;

void WriteBytes(const fs::path& p, const char* data, size_t size) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

const fs::path& Scratch() {
  // Never destroyed, so that the clean-up at exit still has it.
  static const fs::path* dir = [] {
    std::string t = (fs::temp_directory_path() / "cartavo-fuzz-anno-XXXXXX").string();
    if (!::mkdtemp(t.data())) std::abort();
    const auto* d = new fs::path(t);
    const std::string part =
        "<Font Bold Red 14 \"Arial\"> <Line ON Dash 3 Green>\r\n"
        "N 40.5 W 111.5; Part one; from the include\r\n"
        "<Symbol Circle X=100 ft Y=50> <+>\r\n"
        "@ X=100 Y=50; Part two\r\n"
        "<I input.hwp>\r\n";
    WriteBytes(*d / "part.hwp", part.data(), part.size());
    return d;
  }();
  static const bool cleanUp = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*dir, ec);
    });
    return true;
  }();
  (void)cleanUp;
  return *dir;
}

// The parser state the command-line tools use: without loaded maps, the extent of the
// United States decides which of two bare numbers is the latitude.
geodesy::ParserState ToolParser() {
  geodesy::ParserState p;
  p.Extent = geodesy::MapExtent{-180, -64, 17, 72};
  return p;
}

int LevelZeroCount(const AnnotationSet& set, bool& includes) {
  int n = 0;
  for (int i = kFirstGeneralSlot; i <= kLastSlot; ++i) {
    const Annotation& a = set.Annotations[i];
    if (!a.InUse) continue;
    if (a.Level != 0)
      includes = true;
    else
      ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path input = Scratch() / "input.hwp", again = Scratch() / "again.hwp";
  WriteBytes(input, reinterpret_cast<const char*>(data), size);
  // The pool is 40,001 large records: one set for the whole run, cleared by each load.
  static AnnotationSet* set = new AnnotationSet;

  geodesy::ParserState parser = ToolParser();
  AnnotationEnvironment env;
  env.Parser = &parser;
  env.Now = [] { return std::time_t(1700000000); };
  env.CoorFormat = static_cast<int>(size % 8);  // the export in every coordinate style
  AnnotationReader reader(*set, env);
  reader.LoadAnnotations(input, {}, {}, false, kKindUser);
  ExportText(*set, env);
  bool includes = false;
  const int before = LevelZeroCount(*set, includes);

  const std::string text = AnnotationFileText(*set, again, env);
  WriteBytes(again, text.data(), text.size());
  geodesy::ParserState parser2 = ToolParser();
  env.Parser = &parser2;
  AnnotationReader reader2(*set, env);
  reader2.LoadAnnotations(again, {}, {}, false, kKindUser);
  fs::remove(again);

  const int after = LevelZeroCount(*set, includes);
  if (!includes && before != after) __builtin_trap();
  return 0;
}
