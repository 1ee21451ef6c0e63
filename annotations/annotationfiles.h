#pragma once
// The file commands of the annotation set without their windows: the save question,
// save, open, a new file with a unique name, and the automatic saves. The map window
// adds the file dialogs, the locking of the windows that hold slot numbers and the
// redraw around them.
#include <filesystem>
#include <string>

#include "annotations/annoenv.h"
#include "annotations/annoset.h"
#include "annotations/annotationreader.h"

namespace annotations {

// "WP1.hwp" in `dir`, or the first of WP2.hwp, WP3.hwp, ... that does not exist.
std::filesystem::path UniqueAnnotationName(const std::filesystem::path& dir, const std::string& first = "WP1.hwp");
// The name with its last run of digits increased by one ("WP9" -> "WP10"); a name
// without digits gets "1" before its extension.
std::string IncrementName(const std::string& name);

class AnnotationFiles {
 public:
  AnnotationFiles(AnnotationSet& set, AnnotationReader& reader, AnnotationEnvironment& env)
      : AnnotationFile(ownFile_), set_(set), reader_(reader), env_(env) {}
  // With the current file kept by the caller (the viewer's configuration holds it).
  AnnotationFiles(AnnotationSet& set, AnnotationReader& reader, AnnotationEnvironment& env,
                  std::filesystem::path& currentFile)
      : AnnotationFile(currentFile), set_(set), reader_(reader), env_(env) {}
  AnnotationFiles(const AnnotationFiles&) = delete;
  AnnotationFiles& operator=(const AnnotationFiles&) = delete;

 private:
  std::filesystem::path ownFile_;

 public:
  std::filesystem::path& AnnotationFile;  // the current annotation file; empty when none

  // When modified: asks whether to save to the current file. Afterwards the set is not
  // modified, whatever the answer.
  void AskSaveChanges();
  bool SaveAnnotationsTo(const std::filesystem::path& name);
  // To the current file; false when there is none (the window then asks for a name).
  bool SaveAnnotations();
  // Makes `name` the current file and loads it (after the save question) with the
  // automatic file of the map.
  bool OpenAnnotations(const std::filesystem::path& name, const std::filesystem::path& autoHwpDir,
                       const std::string& mapFileName, bool autoOn);
  // A new empty file "WP<n>.hwp" in `userDir`, saved at once so that it exists.
  bool NewAnnotationFile(const std::filesystem::path& userDir);
  // Before another map or when the map set closes: a modified set is saved without
  // asking; a failure is logged.
  void AutoSave(const std::string& when);

 private:
  AnnotationSet& set_;
  AnnotationReader& reader_;
  AnnotationEnvironment& env_;
};

}  // namespace annotations
