#pragma once
// What the annotation reader, writer and token expansion take from the program around
// them: where messages go, the coordinate parser's state, the display choices that
// texts are written in, and the clock. The viewer fills one from its settings; tools
// and tests fill their own.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/diagnostics.h"
#include "common/version.h"
#include "geodesy/coordformat.h"
#include "geodesy/coordparse.h"
#include "geodesy/distance.h"
#include "maplib/userinterface.h"

namespace annotations {

struct AnnotationEnvironment {
  maplib::UserInterface* UI = nullptr;     // log, status and dialogs; silent when null
  geodesy::ParserState* Parser = nullptr;  // the environment's own when null
  bool LoggingOn = true;                   // messages "logged while logging is on"
  // Told every problem of the files read or drawn. When null, each problem is shown
  // through UI as its code says: in the log, in the log while logging is on, or on the
  // status line (see Report).
  common::DiagnosticSink* Diagnostics = nullptr;

  int CoorFormat = geodesy::kFormatDMS;  // the viewer's coordinate style (%C%, export)
  geodesy::DisplaySettings Display;
  geodesy::DistanceUnit DistUnits = geodesy::kFeet;      // %DIST% and symbol sizes in files
  int AreaUnit = 0;                                      // %AREA%
  bool AnnAllPositions = false;                          // write <Pos ...> before every waypoint
  std::string ProgramVersion = common::kProgramVersion;  // header line of written files

  // Date and time in the user's short date and long time formats; local time.
  std::function<std::string(std::time_t)> DateTimeText;
  // The time the header line calls now; the system clock when empty.
  std::function<std::time_t()> Now;
  // Land-survey descriptions for the %PLS...% tokens (form 0..6); tokens stay in the
  // text while this is empty or gives nothing.
  std::function<std::optional<std::string>(int form, const geodesy::LatLon&)> LandSurveyText;
  // Told the name of each annotation file loaded or written (for the other programs).
  std::function<void(const std::filesystem::path&)> PublishAnnotationFile;

  geodesy::ParserState& ParserRef() const { return Parser ? *Parser : ownParser_; }
  void Log(const std::string& line) const {
    if (UI) UI->Log(line);
  }
  void LogIfOn(const std::string& line) const {
    if (UI && LoggingOn) UI->Log(line);
  }
  void Status(const std::string& text) const {
    if (UI) UI->Status(text);
  }
  void Error(const std::string& text) const {
    if (UI) UI->Message(maplib::MessageKind::Error, text);
  }
  // A problem of a file: to Diagnostics when set, else shown through UI.
  void Report(const common::Diagnostic& d) const;
  void Report(std::string file, int line, common::Severity severity, common::DiagnosticCode code,
              std::string text) const {
    Report(common::Diagnostic{std::move(file), line, severity, code, std::move(text)});
  }
  std::string TimeText(std::time_t t) const;
  std::time_t CurrentTime() const { return Now ? Now() : std::time(nullptr); }

 private:
  // Used when Parser is not set: a tool or test that reads one file needs no parser state
  // of its own.
  mutable geodesy::ParserState ownParser_;
};

}  // namespace annotations
