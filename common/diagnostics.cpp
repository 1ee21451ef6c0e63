/*
 * Turns each diagnostic code into the short, stable name that tools print and tests match on. The
 * names are grouped by a prefix that names the kind of file.
 */
#include "common/diagnostics.h"

namespace common {

std::string_view CodeName(DiagnosticCode code) {
  // There is no default label, so compilers that check switch coverage can report a code appended
  // to the enum without a case here.
  switch (code) {
    case DiagnosticCode::UnknownMetatag: return "anno.unknown-metatag";
    case DiagnosticCode::UnknownMetatagArgument: return "anno.unknown-argument";
    case DiagnosticCode::BadColour: return "anno.bad-colour";
    case DiagnosticCode::AnnotationFileMissing: return "anno.file-missing";
    case DiagnosticCode::IncludeLoop: return "anno.include-loop";
    case DiagnosticCode::NoFreeAnnotation: return "anno.no-free-slot";
    case DiagnosticCode::AnnotationReadFailed: return "anno.read-failed";
    case DiagnosticCode::AnnotationDrawFailed: return "anno.draw-failed";
    case DiagnosticCode::DxfMissing: return "dxf.missing";
    case DiagnosticCode::DxfUnreadable: return "dxf.unreadable";
    case DiagnosticCode::DxfTruncated: return "dxf.truncated";
    case DiagnosticCode::IniUnreadable: return "ini.unreadable";
    case DiagnosticCode::IniStrayLine: return "ini.stray-line";
    case DiagnosticCode::MapInfoUnreadable: return "mapset.mapinfo-unreadable";
    case DiagnosticCode::PlaceNamesUnreadable: return "mapset.placenames-unreadable";
    case DiagnosticCode::PlaceNamesPartialRecord: return "mapset.placenames-partial-record";
    case DiagnosticCode::MapListFailed: return "mapset.map-list-failed";
    case DiagnosticCode::MapInfoPartialRecord: return "mapset.mapinfo-partial-record";
    // IncludeTooDeep and the two codes after it are declared among the map-set codes but concern
    // annotation files, so they carry the anno. prefix; the prefix follows the file kind, not the
    // declaration order.
    case DiagnosticCode::IncludeTooDeep: return "anno.include-too-deep";
    case DiagnosticCode::PositionOffTheEarth: return "anno.position-off-earth";
    case DiagnosticCode::ValueOutOfRange: return "anno.value-out-of-range";
    case DiagnosticCode::MapRecordOutOfRange: return "mapset.record-out-of-range";
    case DiagnosticCode::LandSurveyUnavailable: return "pls.unavailable";
    case DiagnosticCode::LandSurveyIndexRebuilt: return "pls.index-rebuilt";
    case DiagnosticCode::LandSurveyLoaded: return "pls.loaded";
    case DiagnosticCode::LandSurveyIndexUnwritable: return "pls.index-unwritable";
    case DiagnosticCode::LandSurveyDataDamaged: return "pls.data-damaged";
  }
  // Reached only by a value outside the named enumerators, such as one cast from an integer; the
  // caller still gets a printable name.
  return "unknown";
}

}  // namespace common
