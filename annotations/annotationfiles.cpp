/*
 * Carries out the annotation file commands on a shared set, reader and environment. AnnotationFile
 * refers either to the object's own path or to one the caller owns, and every command reads and
 * writes it through that reference. Opening and creating a file first run AskSaveChanges, so
 * unsaved changes are offered for saving before the set is replaced. Saves go through
 * WriteAnnotationsToHWPFile and report through the environment.
 */
#include "annotations/annotationfiles.h"

#include <stdexcept>

#include "annotations/annotationwriter.h"
#include "maplib/winpath.h"

namespace annotations {

namespace fs = std::filesystem;

std::string IncrementName(const std::string& name) {
  const size_t dot = name.rfind('.');
  // The stem ends at the last dot. A name with no dot, or only a leading dot such as ".hwp", is
  // all stem.
  const size_t stemEnd = dot == std::string::npos || dot == 0 ? name.size() : dot;
  size_t end = std::string::npos;
  for (size_t i = stemEnd; i-- > 0;) {
    if (name[i] >= '0' && name[i] <= '9') {
      end = i + 1;
      break;
    }
  }
  // No digit in the stem: "WP.hwp" becomes "WP1.hwp".
  if (end == std::string::npos) return name.substr(0, stemEnd) + "1" + name.substr(stemEnd);
  size_t begin = end;
  while (begin > 0 && name[begin - 1] >= '0' && name[begin - 1] <= '9') --begin;
  // Add one to the digit run as text, so long runs never overflow.
  std::string digits = name.substr(begin, end - begin);
  size_t i = digits.size();
  // Carries as in hand addition, so "WP099" becomes "WP100", and an all-nine run gains a leading
  // 1. Only the last digit run changes: "A1B2.hwp" gives "A1B3.hwp".
  while (i > 0) {
    --i;
    if (digits[i] == '9') {
      digits[i] = '0';
      if (i == 0) digits.insert(digits.begin(), '1');
    } else {
      ++digits[i];
      break;
    }
  }
  return name.substr(0, begin) + digits + name.substr(end);
}

fs::path UniqueAnnotationName(const fs::path& dir, const std::string& first) {
  std::string name = first;
  std::error_code ec;
  while (fs::exists(dir / name, ec)) name = IncrementName(name);
  return dir / name;
}

void AnnotationFiles::AskSaveChanges() {
  // Without a UI no question is asked. The flag is cleared whether the save happens, fails or is
  // declined, so the question comes once.
  if (set_.IsModified() && env_.UI &&
      env_.UI->Confirm("The map annotations have been modified but not yet saved to disk, would you like to save "
                       "the changes?"))
    SaveAnnotationsTo(AnnotationFile);
  set_.ClearModified();
}

bool AnnotationFiles::SaveAnnotationsTo(const fs::path& name) {
  std::error_code ec;
  // An empty name stays empty and goes straight to the failure report with an empty path.
  // Directory creation errors are ignored; a write that then fails is reported below.
  const fs::path full = name.empty() ? name : maplib::FullPath(name);
  bool ok = !full.empty();
  if (ok && full.has_parent_path()) {
    fs::create_directories(full.parent_path(), ec);
  }
  if (ok) {
    env_.Status("Saving annotations to " + full.string());
    ok = WriteAnnotationsToHWPFile(set_, full, env_);
  }
  if (ok) {
    env_.LogIfOn("Annotations saved to " + full.string());
    env_.Status("");
    return true;
  }
  // A failure is shown three ways: in the log while logging is on, on the status line, and as an
  // error message.
  const std::string text = "Unable to save waypoints to " + full.string();
  env_.LogIfOn(text);
  env_.Status(text);
  env_.Error(text);
  return false;
}

bool AnnotationFiles::SaveAnnotations() {
  if (AnnotationFile.empty()) return false;
  return SaveAnnotationsTo(AnnotationFile);
}

bool AnnotationFiles::OpenAnnotations(const fs::path& name, const fs::path& autoHwpDir, const std::string& mapFileName,
                                      bool autoOn) {
  AskSaveChanges();
  const fs::path full = maplib::FullPath(name);
  // The file becomes current before reading, so it stays current even when the read throws.
  AnnotationFile = full;
  env_.Status("Reading annotations from " + full.string());
  env_.LogIfOn("Reading annotations from " + full.string());
  try {
    reader_.LoadAnnotations(full, autoHwpDir, mapFileName, autoOn, kKindUser);
  } catch (const std::exception& e) {
    env_.Status("Unable to read waypoints from " + full.string());
    env_.Report(full.string(), 0, common::Severity::Error, common::DiagnosticCode::AnnotationReadFailed,
                "Unable to read waypoints from " + full.string() + ": " + e.what());
    return false;
  }
  env_.Status("");
  return true;
}

bool AnnotationFiles::NewAnnotationFile(const fs::path& userDir) {
  AskSaveChanges();
  AnnotationFile = UniqueAnnotationName(userDir);
  set_.Current.Style = FactoryStyle();
  set_.AutoPosition.clear();
  set_.Title.clear();
  set_.MSpike.clear();
  // Frees every general slot and the trailing metatags. This comes after the save question so the
  // old set could still be saved.
  set_.ClearAnnotations(0, true);
  return SaveAnnotationsTo(AnnotationFile);
}

void AnnotationFiles::AutoSave(const std::string& when) {
  // Does nothing when the set is unmodified or there is no current file.
  if (!set_.IsModified() || AnnotationFile.empty()) return;
  // Said in the log only: an automatic save never stops the user with a dialog.
  AnnotationEnvironment quiet = env_;
  maplib::RecordingUserInterface recorder;
  quiet.UI = &recorder;
  const bool ok = WriteAnnotationsToHWPFile(set_, AnnotationFile, quiet);
  for (const auto& line : recorder.logged) env_.Log(line);
  if (!ok) {
    std::string why;
    for (const auto& m : recorder.messages) why += (why.empty() ? "" : " ") + m.text;
    env_.Log("Automatic save of the annotations " + when + " failed: " + why);
  }
}

}  // namespace annotations
