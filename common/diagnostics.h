#pragma once
// Problems found in files that come from outside the program (annotation files, DXF
// drawings, INI files, map-set and place-name files), each with where it is, how bad it
// is and what kind of problem it is. Readers hand them to a sink; the viewer's sink
// writes them to its log, tools collect them and print them. Consumers pick problems by
// their code, never by their text: texts may be reworded, codes stay.
#include <string>
#include <string_view>
#include <vector>

namespace common {

enum class Severity { Note, Warning, Error };

// The kinds of problem. Append new codes at the end: tools and tests select by them.
enum class DiagnosticCode {
  // Annotation files
  UnknownMetatag,          // "<Xyz ...>" with a first word no metatag starts with
  UnknownMetatagArgument,  // a word a known metatag does not take
  BadColour,               // a colour argument that is no colour
  AnnotationFileMissing,   // a file (the main one or an include) that cannot be opened
  IncludeLoop,             // a file included again while it is being read
  NoFreeAnnotation,        // a waypoint dropped because every slot is taken
  AnnotationReadFailed,    // reading stopped by an exception; what it was is in the text
  AnnotationDrawFailed,    // drawing one annotation stopped by an exception
  // DXF drawings of waypoints
  DxfMissing,     // the named drawing cannot be found
  DxfUnreadable,  // found, but reading it failed
  DxfTruncated,   // larger than the reader takes; only its first part is used
  // INI files
  IniUnreadable,  // exists but cannot be read, or the read failed
  IniStrayLine,   // a line that is no header, no key=value, no comment and not blank
  // Map-set files
  MapInfoUnreadable,        // the map information file (".MI") is missing or too short
  PlaceNamesUnreadable,     // the place-name file (".PNF") cannot be opened
  PlaceNamesPartialRecord,  // the file ends inside a record, which is ignored
  MapListFailed,            // filling the map list of a map set threw
  MapInfoPartialRecord,     // a map information file ends inside a record, which is ignored
  IncludeTooDeep,           // an annotation include nested deeper than the reader follows
  PositionOffTheEarth,      // a waypoint line whose position cannot be real; not placed
  ValueOutOfRange,          // a metatag value no map could show (a pen wider than the view); ignored
  MapRecordOutOfRange,      // a map information record with a corner, size or scale that cannot be real
  // Public Land Survey files
  LandSurveyUnavailable,      // the ".plx" data file is missing, unreadable or holds no whole record
  LandSurveyIndexRebuilt,     // the ".pln" index is (re)built from the data file: why, and the result
  LandSurveyLoaded,           // the index in use and the townships loaded
  LandSurveyIndexUnwritable,  // the rebuilt index or meridian list cannot be written; kept in memory
  LandSurveyDataDamaged,      // a partial record at the end, or a record that cannot be read
};

// A stable short identifier of each code ("anno.unknown-metatag"), for tools' output
// and test messages.
std::string_view CodeName(DiagnosticCode code);

struct Diagnostic {
  std::string file;  // the file the problem is in; empty when it concerns no one file
  int line = 0;      // 1-based line in `file`; 0 when the problem has no line
  Severity severity = Severity::Warning;
  DiagnosticCode code = DiagnosticCode::UnknownMetatag;
  std::string text;  // the words the viewer logs, Windows-1252 bytes
};

class DiagnosticSink {
 public:
  virtual ~DiagnosticSink() = default;
  virtual void Report(const Diagnostic& d) = 0;
};

// Keeps every problem in the order reported; for tests and tools.
class CollectingDiagnosticSink : public DiagnosticSink {
 public:
  std::vector<Diagnostic> reported;
  void Report(const Diagnostic& d) override { reported.push_back(d); }
};

}  // namespace common
