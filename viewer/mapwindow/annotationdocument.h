#pragma once
// The viewer's annotation set and the file it comes from: the file commands with their
// dialogs, the automatic save before another map, the set read again for the new map,
// the lock that the windows holding slot numbers wait on, and what shows the file (the
// status bar's label and the caption).
#include <QObject>

#include <filesystem>
#include <optional>
#include <string>

#include "annotations/annoenv.h"
#include "annotations/annoset.h"
#include "annotations/annotationfiles.h"
#include "annotations/annotationreader.h"
#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"
#include "maplib/vieweroptions.h"

class QWidget;

namespace viewer {

class LogWindow;
class MapView;
class StatusPanels;

class AnnotationDocument : public QObject {
  Q_OBJECT
 public:
  // `window` owns the dialogs and shows the caption; `ui` answers the questions.
  AnnotationDocument(QWidget& window, maplib::Session& session, const maplib::MapTable& table,
                     const maplib::ViewerOptions& options, maplib::UserInterface& ui, const LogWindow& logger,
                     MapView& view, StatusPanels& panels);

  annotations::AnnotationSet& Set() { return set_; }
  const annotations::AnnotationStyle& DefaultStyle() const { return reader_.DefaultStyle; }
  // The style "Use Last" takes: the last one the waypoint editor closed with.
  void SetDefaultStyle(const annotations::AnnotationStyle& style) { reader_.DefaultStyle = style; }
  // The map drawn again (the annotations with it).
  void Redraw();
  // After an edit that moved relative positions: the file written and read back, so
  // that they are worked out again.
  void SaveAndReread();
  // The annotation environment with the window's current display choices.
  annotations::AnnotationEnvironment& Environment();

  // Closes the windows that hold slot numbers before the set changes (lockTaken, when
  // the first lock is taken); the unlock refreshes what shows the set. Use the guard
  // below so that every lock is undone.
  void LockAnnotations();
  void UnLockAnnotations();
  class Lock {
   public:
    explicit Lock(AnnotationDocument& d) : d_(d) { d_.LockAnnotations(); }
    ~Lock() { d_.UnLockAnnotations(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    AnnotationDocument& d_;
  };

  // Makes `file` the current annotation file and loads it with the automatic file of
  // the map on screen; with `startupPositioning` goes to its start position and spike.
  bool OpenAnnotations(const std::filesystem::path& file, bool startupPositioning);
  // The file commands of the menu ("N&ew Annotation File", ...).
  void NewAnnotationFile();
  // True when a file was chosen and opened.
  bool OpenAnnotationsDialog();
  bool SaveAnnotations();
  // Every annotation written to `file`; the current file stays what it was.
  bool WriteAnnotationsTo(const std::filesystem::path& file);
  bool SaveAnnotationsAs();
  // The dialog "Save Map Annotations To": the name chosen, none on Cancel.
  std::optional<std::filesystem::path> AskSaveName();
  // The current file read again, with the automatic file of the map on screen (after its
  // text was edited as a whole).
  void ReloadAnnotations();
  void ExportAnnotationsDialog();
  void ClearSystemAnnotations();
  // The temporary marker of a found place (the previous one goes), with its note.
  void MarkFound(const geodesy::LatLon& ll, const std::string& note);
  // A waypoint of the user's, in the default style: the file is then modified.
  void AddWaypoint(const geodesy::LatLon& ll, const std::string& name, const std::string& note);
  // When modified: asks whether to save (the window closes).
  void AskSaveChanges();
  // A modified set saved without asking (before another map, when the map set closes);
  // true when nothing is left unsaved.
  bool AutoSaveAnnotations(const std::string& when);
  // After another map is shown: the set read again with the automatic file of the new
  // map (`saved`: the changes are on disk).
  void AnnotationsAfterMapChange(bool saved, const std::string& autoKey);
  // "Display A&uto Annotations" changed: the set read again with or without the map's
  // automatic file, as the options now say (changes saved first).
  void AutomaticAnnotationsChanged();
  // Whether `folder` holds an annotation file (".hwp", any case).
  static bool AnyAutomaticFile(const std::filesystem::path& folder);

  // The caption: the annotation file's title (or "Cartavo") and the map name.
  void UpdateCaption();
  // The annotation-file label: the file name, " *" while modified.
  void UpdateAnnotationFileLabel();

 signals:
  // The first lock was taken: the windows holding slot numbers close now.
  void lockTaken();
  // The set was cleared or read again: slot numbers may now name other annotations.
  // `mapChanged` when it was read for another map.
  void setReplaced(bool mapChanged);
  // The annotation files were read again: drawings and images are looked for again.
  void filesReread();
  // A file opened with its start position: go there and put its spike.
  void startPositionWanted();

 private:
  QWidget& window_;
  maplib::Session& session_;
  const maplib::MapTable& table_;
  const maplib::ViewerOptions& options_;
  maplib::UserInterface& ui_;
  const LogWindow& logger_;
  MapView& view_;
  StatusPanels& panels_;
  annotations::AnnotationSet set_;
  annotations::AnnotationEnvironment env_;
  annotations::AnnotationReader reader_{set_, env_};
  annotations::AnnotationFiles files_{set_, reader_, env_, session_.Config.AnnotationFile};
  int locks_ = 0;
};

}  // namespace viewer
