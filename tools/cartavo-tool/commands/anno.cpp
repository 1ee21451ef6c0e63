// anno-check and anno-rewrite: annotation files read exactly as the viewer reads them,
// for people who write them by hand or from scripts.
#include <iostream>

#include "annotations/annotationreader.h"
#include "annotations/annotationwriter.h"
#include "common/diagnostics.h"
#include "common/text1252.h"
#include "geodesy/distance.h"
#include "toolkit.h"

namespace {

using namespace annotations;

// The reader's problems, each with the file and line it arose at. Progress and comment
// lines reach the log and status line only, which the check leaves unprinted.
class WarningCollector : public maplib::UserInterface {
 public:
  std::vector<std::string> warnings;
  void Report(const common::Diagnostic& d) override {
    if (!IsAnnotationFileWarning(d.code)) return;
    warnings.push_back(d.line > 0 ? d.file + ":" + std::to_string(d.line) + ": " + d.text : d.text);
  }
  void Log(const std::string&) override {}
  void Status(const std::string&) override {}
  void Message(maplib::MessageKind, const std::string& text) override { warnings.push_back(text); }
  bool Confirm(const std::string&) override { return false; }

 private:
  // What reading an annotation file can report; drawing problems (DXF) never arise here.
  static bool IsAnnotationFileWarning(common::DiagnosticCode code) {
    using C = common::DiagnosticCode;
    switch (code) {
      case C::UnknownMetatag:
      case C::UnknownMetatagArgument:
      case C::BadColour:
      case C::AnnotationFileMissing:
      case C::IncludeLoop:
      case C::IncludeTooDeep:
      case C::PositionOffTheEarth:
      case C::ValueOutOfRange:
      case C::NoFreeAnnotation:
      case C::AnnotationReadFailed: return true;
      default: return false;
    }
  }
};

// The waypoints reading left out: those the set had no slot for (FILE:LINE) and those
// whose position cannot be real (FILE:LINE: reason).
class DroppedWaypoints : public common::DiagnosticSink {
 public:
  std::vector<std::string> full, offTheEarth;
  void Report(const common::Diagnostic& d) override {
    if (d.code == common::DiagnosticCode::NoFreeAnnotation)
      full.push_back(d.file + ":" + std::to_string(d.line));
    else if (d.code == common::DiagnosticCode::PositionOffTheEarth)
      offTheEarth.push_back(d.file + ":" + std::to_string(d.line) + ": " + d.text);
  }
};

std::string Utf8(const std::string& s) { return common::Utf8From1252(s); }

// The viewer decides which of two bare numbers is the latitude by the extent of its
// loaded maps; without maps the tools take the extent of the United States (Alaska and
// Hawaii included), where every map set lies.
geodesy::ParserState ToolParser() {
  geodesy::ParserState p;
  p.Extent = geodesy::MapExtent{-180, -64, 17, 72};
  return p;
}

int Check(const std::vector<std::string>& argv) {
  tool::Args args(argv, {}, {});
  if (args.Positional().empty()) throw tool::UsageError("name at least one annotation file");
  int status = 0;
  for (const std::string& file : args.Positional()) {
    AnnotationSet set;
    WarningCollector collector;
    geodesy::ParserState parser = ToolParser();
    AnnotationEnvironment env;
    env.UI = &collector;
    env.Diagnostics = &collector;
    env.Parser = &parser;
    AnnotationReader reader(set, env);
    try {
      tool::RequireReadableFile(file);
    } catch (const std::exception& e) {
      std::cerr << "cartavo-tool anno-check: " << Utf8(e.what()) << "\n";
      status = 1;
      continue;
    }
    reader.LoadAnnotations(file, {}, {}, false, kKindUser);
    std::cout << Utf8(file) << ": " << set.UsedGeneralCount() << " waypoints, " << collector.warnings.size()
              << " warnings\n";
    for (const std::string& w : collector.warnings) std::cout << Utf8(w) << "\n";
    if (!collector.warnings.empty()) status = 1;
  }
  return status;
}

int Rewrite(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"units"}, {"all-positions"});
  if (args.Positional().size() != 2) throw tool::UsageError("give IN and OUT");
  AnnotationSet set;
  maplib::RecordingUserInterface ui;
  geodesy::ParserState parser = ToolParser();
  AnnotationEnvironment env;
  env.UI = &ui;
  env.Parser = &parser;
  env.AnnAllPositions = args.Flag("all-positions");
  if (auto u = args.Value("units")) {
    geodesy::DistanceUnit units = geodesy::kFeet;
    if (!geodesy::UnitFromPrefix(*u, units)) throw tool::UsageError("unknown unit " + *u);
    env.DistUnits = units;
  }
  AnnotationReader reader(set, env);
  const std::filesystem::path in = args.Positional()[0], out = args.Positional()[1];
  tool::RequireReadableFile(in);
  DroppedWaypoints dropped;
  env.Diagnostics = &dropped;
  reader.LoadAnnotations(in, {}, {}, false, kKindUser);
  // Writing what was read would lose the rest without a trace (and OUT may be IN).
  for (const std::string& line : dropped.offTheEarth) std::cerr << Utf8(line) << "\n";
  if (!dropped.full.empty())
    std::cerr << Utf8(in.string()) << ": the annotation set is full after " << set.UsedGeneralCount() << " waypoints; "
              << dropped.full.size() << " waypoints were left out, the first at " << Utf8(dropped.full.front()) << "\n";
  if (!dropped.full.empty() || !dropped.offTheEarth.empty()) {
    std::cerr << out.string() << " not written\n";
    return 1;
  }
  if (!WriteAnnotationsToHWPFile(set, out, env)) {
    for (const auto& m : ui.messages) std::cerr << Utf8(m.text) << "\n";
    return 1;
  }
  return 0;
}

const tool::Registrar kCheck{{"anno-check", "FILE...",
                              "reads annotation files as the viewer does; prints waypoints and every warning "
                              "with its line (exit 1 on warnings)",
                              Check}};
const tool::Registrar kRewrite{{"anno-rewrite", "[--units feet|yards|meters|miles] [--all-positions] IN OUT",
                                "reads IN as the viewer does and writes its own annotations to OUT in the "
                                "viewer's form",
                                Rewrite}};

}  // namespace
