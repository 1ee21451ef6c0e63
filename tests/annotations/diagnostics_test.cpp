// The annotation reader and the DXF loader tell every problem of a file to the
// environment's sink with the file and line it is at, its severity and its kind; without
// a sink the same words reach the log or status line exactly where they always did.
#include <gtest/gtest.h>

#include "annotations/dxf.h"
#include "common/diagnostics.h"
#include "tests/annotations/harness.h"

namespace {

using common::DiagnosticCode;
using common::Severity;

// One reader problem, the single diagnostic it must produce, and where it must be reported.
struct ReaderCase {
  const char* what;
  const char* main;  // the main file, "main.hwp"
  const char* part;  // "part.hwp" beside it, or null
  const char* file;  // the file the problem is said to be in
  int line;
  Severity severity;
  DiagnosticCode code;
  const char* text;  // the whole text
};

// Each case loads main.hwp, and optionally part.hwp, and expects exactly one diagnostic. The file,
// line, severity, code and text must match, and the text must not also reach the log.
TEST(AnnotationDiagnostics, EachReaderProblemArrivesWithItsPlaceAndKind) {
  const ReaderCase cases[] = {
      {"unknown metatag", "N 40.5 W 111.5; One\n<Wobble 3>\n", nullptr, "main.hwp", 2, Severity::Warning,
       DiagnosticCode::UnknownMetatag, "Unknown Metatag '<Wobble>'  {main} line 2"},
      {"unknown argument", "\n\n<Font Wavy>\n", nullptr, "main.hwp", 3, Severity::Warning,
       DiagnosticCode::UnknownMetatagArgument, "Unknown argument 'Wavy' to <Font ...> Metatag {main} line 3"},
      {"unknown argument of <@>", "<@ Jump>\n", nullptr, "main.hwp", 1, Severity::Warning,
       DiagnosticCode::UnknownMetatagArgument, "Unknown argument 'Jump' to <@ ...> Metatag {main} line 1"},
      {"bad colour", "<Line Color=XYZ>\n", nullptr, "main.hwp", 1, Severity::Warning, DiagnosticCode::BadColour,
       "Bad color argument 'XYZ'"},
      {"missing include, said at the include", "N 40.5 W 111.5\n<I gone.hwp>\n", nullptr, "main.hwp", 2,
       Severity::Error, DiagnosticCode::AnnotationFileMissing, "Can not open Map Annotation File: \"gone.hwp\""},
      {"problem inside an include, said in the included file", "<I part.hwp>\n", "\n<Nope>\n", "part.hwp", 2,
       Severity::Warning, DiagnosticCode::UnknownMetatag, "Unknown Metatag '<Nope>'  {part} line 2"},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh harness and sink for each case, so reports from one case cannot leak into the next.
    annotest::Harness h;
    common::CollectingDiagnosticSink sink;
    h.env.Diagnostics = &sink;
    if (c.part) h.Write("part.hwp", c.part);
    const std::string main = h.Write("main.hwp", c.main).string();
    // The path is computed even when no part file is written, because the expected text may still
    // use the {part} placeholder.
    const std::string part = (h.dir / "part.hwp").string();
    h.reader.LoadAnnotations(main, {}, {}, false, annotations::kKindUser);

    // Only the first occurrence of each placeholder is replaced, which is all any case text holds.
    std::string text = c.text;
    for (auto [key, value] : {std::pair<std::string, std::string>{"{main}", main}, {"{part}", part}})
      if (auto p = text.find(key); p != std::string::npos) text.replace(p, key.size(), value);
    ASSERT_EQ(sink.reported.size(), 1u);
    const common::Diagnostic& d = sink.reported[0];
    // The case gives a bare file name, which is resolved against the harness folder.
    EXPECT_EQ(d.file, (h.dir / c.file).string());
    EXPECT_EQ(d.line, c.line);
    EXPECT_EQ(d.severity, c.severity);
    // On a mismatch the name of the code actually received is printed.
    EXPECT_EQ(d.code, c.code) << common::CodeName(d.code);
    EXPECT_EQ(d.text, text);
    // One path: what went to the sink is not logged as well.
    EXPECT_FALSE(h.Logged(text));
  }
}

TEST(AnnotationDiagnostics, AnIncludeLoopIsSaidAtTheLineThatClosesIt) {
  annotest::Harness h;
  common::CollectingDiagnosticSink sink;
  h.env.Diagnostics = &sink;
  h.Write("b.hwp", "N 40.7 W 111.7\n\n<I a.hwp>\n");
  const auto a = h.Write("a.hwp", "<I b.hwp>\n");
  h.reader.LoadAnnotations(a, {}, {}, false, annotations::kKindUser);
  ASSERT_EQ(sink.reported.size(), 1u);
  EXPECT_EQ(sink.reported[0].file, (h.dir / "b.hwp").string());
  EXPECT_EQ(sink.reported[0].line, 3);
  EXPECT_EQ(sink.reported[0].code, DiagnosticCode::IncludeLoop);
  // Only the first 17 characters are compared, because the rest of the message is not fixed by
  // this test.
  EXPECT_EQ(sink.reported[0].text.substr(0, 17), "Reentrant open on");
}

TEST(AnnotationDiagnostics, AMissingMainFileIsItsOwnPlaceAtLineZero) {
  annotest::Harness h;
  common::CollectingDiagnosticSink sink;
  h.env.Diagnostics = &sink;
  const std::string missing = (h.dir / "none.hwp").string();
  h.reader.LoadAnnotations(missing, {}, {}, false, annotations::kKindUser);
  ASSERT_EQ(sink.reported.size(), 1u);
  EXPECT_EQ(sink.reported[0].file, missing);
  EXPECT_EQ(sink.reported[0].line, 0);
  EXPECT_EQ(sink.reported[0].code, DiagnosticCode::AnnotationFileMissing);
}

// With a sink, the missing drawing gives one diagnostic and nothing in the log. Without a sink,
// the log gets two lines: the name as written, then the path looked for beside the source.
TEST(AnnotationDiagnostics, AMissingDrawingIsSaidOnceToTheSinkAndTwiceToTheLog) {
  annotest::Harness h;
  const std::string source = (h.dir / "trip.hwp").string();
  const std::string lookedFor = (h.dir / "roads.dxf").string();
  annotations::DxfDrawing drawing;
  {
    common::CollectingDiagnosticSink sink;
    h.env.Diagnostics = &sink;
    EXPECT_FALSE(annotations::LoadDxf("roads.dxf", source, false, h.env, drawing));
    ASSERT_EQ(sink.reported.size(), 1u);
    EXPECT_EQ(sink.reported[0].file, lookedFor);
    EXPECT_EQ(sink.reported[0].code, DiagnosticCode::DxfMissing);
    EXPECT_EQ(sink.reported[0].text, "DXF File : roads.dxf could not be found.");
    EXPECT_TRUE(h.ui.logged.empty());
  }
  // The sink went out of scope with the block above, so Diagnostics is cleared before the second
  // load.
  h.env.Diagnostics = nullptr;
  EXPECT_FALSE(annotations::LoadDxf("roads.dxf", source, false, h.env, drawing));
  EXPECT_EQ(h.ui.logged,
            (std::vector<std::string>{"DXF File : roads.dxf could not be found.", "DXF File Not Found: " + lookedFor}));
}

// Without a sink each kind of problem is shown where the viewer has always shown it.
TEST(AnnotationDiagnostics, WithoutASinkEachKindGoesWhereItAlwaysWent) {
  // kLog always goes to the log, kLogWhileOn goes only when LoggingOn is set, and kStatus goes to
  // the status line.
  enum Where { kLog, kLogWhileOn, kStatus };
  const struct {
    DiagnosticCode code;
    Where where;
  } cases[] = {
      {DiagnosticCode::UnknownMetatag, kLogWhileOn},
      {DiagnosticCode::UnknownMetatagArgument, kLogWhileOn},
      {DiagnosticCode::BadColour, kLogWhileOn},
      {DiagnosticCode::DxfTruncated, kLogWhileOn},
      {DiagnosticCode::AnnotationFileMissing, kLog},
      {DiagnosticCode::IncludeLoop, kLog},
      {DiagnosticCode::DxfMissing, kLog},
      {DiagnosticCode::DxfUnreadable, kLog},
      {DiagnosticCode::AnnotationReadFailed, kLog},
      {DiagnosticCode::AnnotationDrawFailed, kLog},
      {DiagnosticCode::NoFreeAnnotation, kStatus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(common::CodeName(c.code)));
    // Each code is reported twice, with logging on and off, to separate the kLog rows from the
    // kLogWhileOn rows.
    for (bool loggingOn : {true, false}) {
      maplib::RecordingUserInterface ui;
      annotations::AnnotationEnvironment env;
      env.UI = &ui;
      env.LoggingOn = loggingOn;
      // Report is called with no sink set, so the routing by code alone is what is tested.
      env.Report("f.hwp", 1, Severity::Warning, c.code, "words");
      const bool logged = c.where == kLog || (c.where == kLogWhileOn && loggingOn);
      EXPECT_EQ(ui.logged, logged ? std::vector<std::string>{"words"} : std::vector<std::string>{});
      EXPECT_EQ(ui.statuses, c.where == kStatus ? std::vector<std::string>{"words"} : std::vector<std::string>{});
      // In neither mode does anything reach the interface's reported list.
      EXPECT_TRUE(ui.reported.empty());
    }
  }
}

}  // namespace
