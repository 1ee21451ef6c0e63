// An annotation file, an include or a DXF drawing that is no regular file (a FIFO,
// /dev/zero, a symbolic link to either, a folder) is refused at once and said to the
// sink with the file named; reading goes on with the rest. A FIFO is opened only by the
// reader: one that waited for a writer would hang the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "annotations/dxf.h"
#include "common/diagnostics.h"
#include "tests/annotations/harness.h"
#include "tests/support/nonregular.h"

namespace {

namespace fs = std::filesystem;
using common::DiagnosticCode;

using Target = testsupport::NonRegular;
void Make(Target t, const fs::path& path) { testsupport::MakeNonRegular(t, path); }

TEST(NonRegularAnnotationFiles, AreRefusedAtOnceWithTheFileNamed) {
  struct Case {
    const char* what;
    const char* target;  // the name the thing gets in the folder
    // Reads with the target in place; the waypoints read and the problems said.
    std::function<void(annotest::Harness& h, const fs::path& target)> read;
    DiagnosticCode code;
    size_t waypoints;
  } cases[] = {
      {"the main file", "main.hwp",
       [](annotest::Harness& h, const fs::path& target) {
         h.reader.LoadAnnotations(target, {}, {}, false, annotations::kKindUser);
       },
       DiagnosticCode::AnnotationFileMissing, 0},
      {"an include", "part.hwp",
       [](annotest::Harness& h, const fs::path&) {
         h.Load("N 40.5 W 111.5; before\n<I part.hwp>\n40.6 -111.6; after\n");
       },
       DiagnosticCode::AnnotationFileMissing, 2},
      {"a DXF drawing", "shape.dxf",
       [](annotest::Harness& h, const fs::path&) {
         annotations::DxfDrawing drawing;
         EXPECT_FALSE(annotations::LoadDxf("shape.dxf", (h.dir / "main.hwp").string(), false, h.env, drawing));
       },
       DiagnosticCode::DxfMissing, 0},
  };
  for (const Case& c : cases)
    for (Target t : {Target::Fifo, Target::DevZero, Target::LinkToFifo, Target::Folder}) {
      SCOPED_TRACE(std::string(c.what) + " as kind " + std::to_string(static_cast<int>(t)));
      annotest::Harness h;
      common::CollectingDiagnosticSink sink;
      h.env.Diagnostics = &sink;
      const fs::path target = h.dir / c.target;
      Make(t, target);
      c.read(h, target);
      EXPECT_EQ(h.Used().size(), c.waypoints);
      ASSERT_EQ(sink.reported.size(), 1u);
      const common::Diagnostic& d = sink.reported[0];
      EXPECT_EQ(d.code, c.code) << common::CodeName(d.code);
      EXPECT_NE((d.file + " " + d.text).find(c.target), std::string::npos) << d.file << ": " << d.text;
    }
}

}  // namespace
