#include "common/diagnostics.h"

namespace common {

std::string_view CodeName(DiagnosticCode code) {
  switch (code) {
    case DiagnosticCode::kUnknownMetatag: return "anno.unknown-metatag";
    case DiagnosticCode::kUnknownMetatagArgument: return "anno.unknown-argument";
    case DiagnosticCode::kBadColour: return "anno.bad-colour";
    case DiagnosticCode::kAnnotationFileMissing: return "anno.file-missing";
    case DiagnosticCode::kIncludeLoop: return "anno.include-loop";
    case DiagnosticCode::kNoFreeAnnotation: return "anno.no-free-slot";
    case DiagnosticCode::kAnnotationReadFailed: return "anno.read-failed";
    case DiagnosticCode::kAnnotationDrawFailed: return "anno.draw-failed";
    case DiagnosticCode::kDxfMissing: return "dxf.missing";
    case DiagnosticCode::kDxfUnreadable: return "dxf.unreadable";
    case DiagnosticCode::kDxfTruncated: return "dxf.truncated";
    case DiagnosticCode::kIniUnreadable: return "ini.unreadable";
    case DiagnosticCode::kIniStrayLine: return "ini.stray-line";
    case DiagnosticCode::kMapInfoUnreadable: return "mapset.mapinfo-unreadable";
    case DiagnosticCode::kPlaceNamesUnreadable: return "mapset.placenames-unreadable";
    case DiagnosticCode::kPlaceNamesPartialRecord: return "mapset.placenames-partial-record";
    case DiagnosticCode::kMapListFailed: return "mapset.map-list-failed";
    case DiagnosticCode::kMapInfoPartialRecord: return "mapset.mapinfo-partial-record";
  }
  return "unknown";
}

}  // namespace common
