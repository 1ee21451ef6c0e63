#pragma once
// Writes the annotation set back as an annotation file (each style change as the
// metatags that make it), the safe write with its temporary and backup files, and the
// tab-separated export.
#include <filesystem>
#include <string>

#include "annotations/annoenv.h"
#include "annotations/annoset.h"

namespace annotations {

// The metatag text that turns `previous` into `style`, before cutting into lines.
std::string StyleToMetatags(const AnnotationStyle& previous, const AnnotationStyle& style,
                            const AnnotationEnvironment& env);
// Cuts text into pieces of at most 78 characters at blanks, ";" or "," outside quotes,
// joined by a continuation ("\" CR LF and five blanks).
std::string CutIntoLines(const std::string& text);
// A position as the writer puts it: "N 40.500000 W 111.250000".
std::string PositionText(const geodesy::LatLon& ll);
// The waypoint line of one annotation (without line end).
std::string WaypointLine(const Annotation& a);

// The whole file text as it would be written to `file`.
std::string AnnotationFileText(const AnnotationSet& set, const std::filesystem::path& file,
                               const AnnotationEnvironment& env);
// The safe write (maplib::SafeFile): the text written and synced as "NAME.~", the old
// file kept as "NAME.bak", then the temporary renamed over the file. The file is never
// missing: at every moment it is the old one or the new one. A link is saved through
// to the file it points to; a folder, a device or a read-only file is refused with the
// reason. The set is marked not modified only when the new file is in place.
bool WriteAnnotationsToHWPFile(AnnotationSet& set, const std::filesystem::path& file, const AnnotationEnvironment& env);
// The same safe write, with its messages, for a text the user edited as a whole.
bool WriteAnnotationFileText(const std::string& text, const std::filesystem::path& file,
                             const AnnotationEnvironment& env);
// Tab-separated text of every used general slot in the viewer's coordinate style.
std::string ExportText(const AnnotationSet& set, const AnnotationEnvironment& env);
bool ExportAnnotations(const AnnotationSet& set, const std::filesystem::path& file, const AnnotationEnvironment& env);

}  // namespace annotations
