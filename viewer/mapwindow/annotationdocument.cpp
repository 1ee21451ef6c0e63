/*
 * Wraps one annotation set with its reader and file handler, which share env_, and ties them to
 * the window. Most commands take a Lock so that the windows holding slot numbers close first,
 * refresh env_ through Environment() before the reader or file handler runs, and end by updating
 * the caption, the file label or the viewport. The signals tell other parts when the set was
 * replaced, its files were read again, or a start position is wanted.
 */
#include "viewer/mapwindow/annotationdocument.h"

#include <QDateTime>
#include <QFileDialog>
#include <QLocale>

#include <cctype>

#include "annotations/annotationwriter.h"
#include "geodesy/coordparse.h"
#include "geodesy/datum.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/readout.h"
#include "viewer/mapwindow/statuspanels.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

const QString kAnnotationFilter =
    "Text and WP Files (*.hwp *.wp *.txt);;WayPoint Files (*.hwp *.wp);;Text Files (*.txt);;All Files (*)";

// The dialog opens at the current file when there is one, else at fallback inside dir; with no
// current file and dir "/maps" it starts at "/maps/default.hwp".
QString StartPath(const std::filesystem::path& current, const std::filesystem::path& dir, const char* fallback) {
  return QString::fromStdString((current.empty() ? dir / fallback : current).string());
}

}  // namespace

AnnotationDocument::AnnotationDocument(QWidget& window, maplib::Session& session, const maplib::MapTable& table,
                                       const maplib::ViewerOptions& options, maplib::UserInterface& ui,
                                       const LogWindow& logger, MapView& view, StatusPanels& panels)
    : window_(window),
      session_(session),
      table_(table),
      options_(options),
      ui_(ui),
      logger_(logger),
      view_(view),
      panels_(panels) {}

// The option fields are copied again on every call, so a display choice changed since the last
// file command takes effect at the next one.
annotations::AnnotationEnvironment& AnnotationDocument::Environment() {
  env_.UI = &ui_;
  env_.Parser = &session_.Parser;
  env_.LoggingOn = logger_.Logging();
  env_.CoorFormat = options_.PositionFormat;
  env_.Display = options_.Display();
  env_.DistUnits = SpikeUnit(options_.SpikeDistanceUnit);
  env_.AreaUnit = options_.AreaUnit;
  env_.AnnAllPositions = options_.AnnAllPositions;
  // Installed only once; dates and times are formatted in the default locale, the date short and
  // the time long.
  if (!env_.DateTimeText)
    env_.DateTimeText = [](std::time_t t) {
      const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t));
      const QLocale locale;
      return FromQt(locale.toString(when.date(), QLocale::ShortFormat) + " " +
                    locale.toString(when.time(), QLocale::LongFormat));
    };
  // The %PLS...% tokens, while the map set's land-survey data are open.
  if (!env_.LandSurveyText)
    env_.LandSurveyText = [this](int form, const geodesy::LatLon& p) -> std::optional<std::string> {
      // Nothing while the survey is inactive; otherwise the position is converted to NAD27 before
      // the survey is asked for the text of that form.
      if (!session_.Survey.Active()) return std::nullopt;
      return session_.Survey.Text(geodesy::ConvertDatum(p, geodesy::kNAD27), form);
    };
  set_.UI = &ui_;
  return env_;
}

void AnnotationDocument::LockAnnotations() {
  // The waypoint list and the annotation source editor hold slot numbers: they close
  // (the source editor applying its text first) before the set changes. A lock taken
  // while they close, or inside another lock, closes nothing more.
  if (locks_++ == 0) emit lockTaken();
}

// The count never drops below zero, so an extra unlock leaves it at zero; the label is refreshed
// on every unlock, nested or not.
void AnnotationDocument::UnLockAnnotations() {
  if (locks_ > 0) --locks_;
  UpdateAnnotationFileLabel();
}

void AnnotationDocument::UpdateAnnotationFileLabel() {
  const auto& file = session_.Config.AnnotationFile;
  // The second text is empty when there is no current file.
  panels_.ShowAnnotationFile(ToQt(file.filename().string() + (set_.IsModified() ? " *" : "")),
                             file.empty() ? QString() : ToQt("Showing annotations from " + file.string()));
}

void AnnotationDocument::UpdateCaption() {
  std::string name;
  // An index below -1 takes the session's map name, an index inside the table takes the table's
  // name, and -1 or an index past the end falls back to the map set.
  if (session_.CurrentMapIndex < -1)
    name = session_.CurrentMapName;
  else if (session_.CurrentMapIndex >= 0 && static_cast<size_t>(session_.CurrentMapIndex) < table_.Count())
    name = table_[session_.CurrentMapIndex].MapName;
  else
    name = session_.MapSetName;  // no map yet: the map set
  window_.setWindowTitle(ToQt((set_.Title.empty() ? std::string("Cartavo") : set_.Title) + ": " + name));
}

// Takes no Lock itself: OpenAnnotationsDialog calls it under its own, SaveAndReread without one.
bool AnnotationDocument::OpenAnnotations(const std::filesystem::path& file, bool startupPositioning) {
  Environment();
  // Both signals go out before the load, while the old set is still in place.
  emit filesReread();
  emit setReplaced(false);
  const bool ok = files_.OpenAnnotations(file, session_.Config.AutoHWPDir, session_.CurrentMap.Filename,
                                         options_.ShowAutoAnnotations);
  // Positioning is left to whoever handles startPositionWanted, and happens only after a
  // successful load.
  if (ok && startupPositioning) emit startPositionWanted();
  UpdateAnnotationFileLabel();
  UpdateCaption();
  view_.viewport()->update();
  return ok;
}

void AnnotationDocument::NewAnnotationFile() {
  Lock lock(*this);
  Environment();
  emit setReplaced(false);
  files_.NewAnnotationFile(session_.Config.UserDir);
  UpdateCaption();
  view_.viewport()->update();
}

bool AnnotationDocument::OpenAnnotationsDialog() {
  Lock lock(*this);
  Environment();
  // The save question comes before the dialog, so it is asked even when the dialog is then
  // cancelled.
  files_.AskSaveChanges();
  QFileDialog dialog(&window_, "Open Map Annotation File",
                     StartPath(session_.Config.AnnotationFile, session_.Config.UserDir, "default.hwp"),
                     kAnnotationFilter);
  dialog.setDefaultSuffix("hwp");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  OpenAnnotations(dialog.selectedFiles().first().toStdString(), true);
  return true;
}

bool AnnotationDocument::SaveAnnotations() {
  // With no current file Save becomes Save As, whose name dialog runs before any lock is taken.
  if (session_.Config.AnnotationFile.empty()) return SaveAnnotationsAs();
  Lock lock(*this);
  Environment();
  return files_.SaveAnnotations();
}

bool AnnotationDocument::WriteAnnotationsTo(const std::filesystem::path& file) {
  Lock lock(*this);
  Environment();
  return files_.SaveAnnotationsTo(file);
}

std::optional<std::filesystem::path> AnnotationDocument::AskSaveName() {
  QFileDialog dialog(&window_, "Save Map Annotations To",
                     StartPath(session_.Config.AnnotationFile, session_.Config.UserDir, "Cartavo.HWP"),
                     kAnnotationFilter);
  dialog.setDefaultSuffix("hwp");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

bool AnnotationDocument::SaveAnnotationsAs() {
  const auto name = AskSaveName();
  if (!name) return false;
  // The lock comes only after a name was chosen; the chosen name becomes the current file before
  // the write, whether or not the write then succeeds.
  Lock lock(*this);
  Environment();
  session_.Config.AnnotationFile = *name;
  return files_.SaveAnnotationsTo(session_.Config.AnnotationFile);
}

void AnnotationDocument::ReloadAnnotations() {
  Lock lock(*this);
  Environment();
  emit filesReread();
  emit setReplaced(false);
  const auto& file = session_.Config.AnnotationFile;
  // A failed read does not propagate: it goes to the status and is reported as an error
  // diagnostic, and the caption and view are updated either way.
  try {
    reader_.LoadAnnotations(file, session_.Config.AutoHWPDir, session_.CurrentMap.Filename,
                            options_.ShowAutoAnnotations, annotations::kKindUser);
  } catch (const std::exception& e) {
    env_.Status("Unable to read waypoints from " + file.string());
    env_.Report(file.string(), 0, common::Severity::Error, common::DiagnosticCode::AnnotationReadFailed,
                "Unable to read waypoints from " + file.string() + ": " + e.what());
  }
  UpdateCaption();
  view_.viewport()->update();
}

void AnnotationDocument::ExportAnnotationsDialog() {
  QFileDialog dialog(&window_, "Export Annotations to Text File",
                     QString::fromStdString(session_.Config.UserDir.string()),
                     "Text Files (*.prn *.txt);;All Files (*)");
  dialog.setDefaultSuffix("prn");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  annotations::ExportAnnotations(set_, dialog.selectedFiles().first().toStdString(), Environment());
}

void AnnotationDocument::ClearSystemAnnotations() {
  Lock lock(*this);
  // Every slot below kFirstGeneralSlot is freed and the corner-tick annotations cleared, so
  // setReplaced follows to tell slot holders.
  for (int slot = 0; slot < annotations::kFirstGeneralSlot; ++slot) set_.FreeSlot(slot);
  set_.ClearAnnotations(annotations::kKindCornerTick, false);
  emit setReplaced(false);
  view_.viewport()->update();
}

void AnnotationDocument::MarkFound(const geodesy::LatLon& ll, const std::string& note) {
  int slot = annotations::kSlotFound;
  // Freeing kSlotFound first is what replaces the previous marker; no Lock is taken and the set is
  // not marked modified.
  set_.FreeSlot(slot);
  set_.AddAnnotation(slot, "", "", annotations::kKindSystem, ll, note, reader_.DefaultStyle, "");
  view_.viewport()->update();
}

void AnnotationDocument::AddWaypoint(const geodesy::LatLon& ll, const std::string& name, const std::string& note) {
  Lock lock(*this);
  int slot = -1;
  // Only a successful add marks the set modified and refreshes the label; the view is redrawn
  // either way.
  if (set_.AddAnnotation(slot, name, "", annotations::kKindUser, ll, note, reader_.DefaultStyle, "")) {
    set_.SetModified();
    UpdateAnnotationFileLabel();
  }
  view_.viewport()->update();
}

void AnnotationDocument::Redraw() { view_.viewport()->update(); }

void AnnotationDocument::SaveAndReread() {
  // Nothing happens without a current file, and a failed save stops before the read, so the set in
  // memory is not replaced by the file.
  if (session_.Config.AnnotationFile.empty()) return;
  Environment();
  if (!files_.SaveAnnotations()) return;
  const std::filesystem::path file = session_.Config.AnnotationFile;
  OpenAnnotations(file, false);
  ui_.Status("Annotation with new relative coordinate base");
}

void AnnotationDocument::AskSaveChanges() {
  Environment();
  files_.AskSaveChanges();
}

bool AnnotationDocument::AutoSaveAnnotations(const std::string& when) {
  // Returns the state after the attempt: true when the set was not modified or AutoSave cleared
  // the flag.
  if (set_.IsModified()) {
    Environment();
    files_.AutoSave(when);
    UpdateAnnotationFileLabel();
  }
  return !set_.IsModified();
}

void AnnotationDocument::AnnotationsAfterMapChange(bool saved, const std::string& autoKey) {
  Lock lock(*this);
  // Emitted under the lock and before the set changes, with true since the slots will be read for
  // another map.
  emit setReplaced(true);
  Environment();
  if (saved) {
    // The set is on disk: read it again with the automatic file of the new map.
    emit filesReread();
    reader_.LoadAnnotations(session_.Config.AnnotationFile, session_.Config.AutoHWPDir, autoKey,
                            options_.ShowAutoAnnotations, annotations::kKindUser);
  } else {
    // Changes that could not be saved stay in memory rather than be replaced by the
    // file; the automatic file of the new map waits for the next successful save.
    ui_.Log("Annotations not reloaded for the new map: the changes are not saved yet.");
    // In this branch only the system annotations go; the user's unsaved ones stay.
    set_.ClearAnnotations(annotations::kKindSystem, false);
  }
  // Both branches end here: every annotation's UTM zone is reset to -1 and its screen placement
  // emptied, so neither is reused after the map change.
  for (auto& a : set_.Annotations) {
    a.UTMCache.Zone = -1;
    a.ScreenCache = annotations::ScreenPlacement{};
  }
}

void AnnotationDocument::AutomaticAnnotationsChanged() {
  // The save result decides whether the set is read again; the current map's file name is the key
  // for its automatic file.
  const bool saved = AutoSaveAnnotations("before the automatic annotations change");
  AnnotationsAfterMapChange(saved, session_.CurrentMap.Filename);
  view_.viewport()->update();
}

bool AnnotationDocument::AnyAutomaticFile(const std::filesystem::path& folder) {
  std::error_code ec;
  // With the error_code overload a missing or unreadable folder gives an empty range, and so
  // false, instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::string ext = e.path().extension().string();
    // Lower-cased first, so "MAP.HWP" and "map.Hwp" both match ".hwp".
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".hwp") return true;
  }
  return false;
}

}  // namespace viewer
