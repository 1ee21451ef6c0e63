#pragma once
// The map window: one scanned map at a time in a scrolling, zooming view, the scale
// buttons that move between map series, the mouse tools, the position readout, and the
// operations the rest of the viewer uses to show a position.
#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "geodesy/coordinates.h"
#include "maplib/vieweroptions.h"
#include "maplib/mapcache.h"
#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/tilestore.h"
#include "maplib/userinterface.h"
#include "annotations/annotationfiles.h"
#include "annotations/annotationreader.h"
#include "annotations/annoset.h"
#include "annotations/rendergeometry.h"
#include "viewer/mapwindow/readout.h"
#include "viewer/mapview/mapview.h"
#include "viewer/measure/bombsight.h"
#include "viewer/measure/drawsegment.h"
#include "viewer/measure/pencil.h"
#include "viewer/render/annotationpainter.h"

class QComboBox;
class QLabel;
class QToolButton;
class QButtonGroup;
class QMenu;
class QToolBar;

namespace maplib {
class IniFile;
class Compressor;
}

namespace viewer {

class LogWindow;

class MapWindow : public QMainWindow, public maplib::UserInterface {
  Q_OBJECT
 public:
  MapWindow(maplib::Session& state, maplib::MapTable& table, maplib::IniFile& ini, LogWindow& logger,
         QWidget* parent = nullptr);
  ~MapWindow() override;

  // The operations other parts call.
  bool ShowMap(int index);
  bool LoadMosaika(const std::filesystem::path& path);
  bool ShowLatLon(const geodesy::LatLon& ll, int percent);
  void ShowUTM(const geodesy::UtmCoord& utm, int percent);
  bool LoadMapByName(const std::string& name);
  int FitMap(ViewGeometry::Fit mode, double percent = 100);
  int CurrentZoom() const { return view_->Scale(); }
  PixelPoint MapCenter() const { return view_->PictureCenter(); }
  void CenterMapAt(double x, double y);
  void SaveMapCenter();
  void RestoreMapCenter();
  int UsersMapType() const;
  void SetMapScale();
  void SyncMapType();
  void ClearMap();
  MapView* View() const { return view_; }
  const maplib::ViewerOptions& Options() const { return options_; }
  // Shows the map's text companion, if there is one, as an information message.
  void MoreInfo(const std::filesystem::path& path);
  // Messages and questions go to the log instead of boxes (snapshot runs, no user).
  void SetUnattended(bool on) { unattended_ = on; }
  // Opens another map set through the map-set dialog ("&Open Map Set...").
  std::function<void()> openMapSet;
  // Puts the window's keys (bounds, buttons, options) into the configuration.
  void WriteOptions();

  // maplib::UserInterface: the logger, status panel 2 and message boxes.
  void Log(const std::string& line) override;
  void Status(const std::string& text) override;
  void Message(maplib::MessageKind kind, const std::string& text) override;
  bool Confirm(const std::string& question) override;
  void ProcessEvents() override;

  // The annotation set of the viewer, its reader and its file commands.
  annotations::AnnotationSet& Annotations() { return anno_; }
  // The annotation environment with the window's current display choices.
  annotations::AnnotationEnvironment& AnnotationEnvironmentRef();
  // Closes the windows that hold slot numbers before the set changes; the unlock
  // refreshes what shows the set. Use the guard below so that every lock is undone.
  void LockAnnotations();
  void UnLockAnnotations();
  struct AnnotationLock {
    explicit AnnotationLock(MapWindow& w) : w_(w) { w_.LockAnnotations(); }
    ~AnnotationLock() { w_.UnLockAnnotations(); }
    AnnotationLock(const AnnotationLock&) = delete;
    AnnotationLock& operator=(const AnnotationLock&) = delete;

   private:
    MapWindow& w_;
  };
  // Makes `file` the current annotation file and loads it with the automatic file of
  // the map on screen; with `startupPositioning` goes to its start position and spike.
  bool OpenAnnotations(const std::filesystem::path& file, bool startupPositioning);
  // The file commands of the menu ("N&ew Annotation File", ...).
  void NewAnnotationFile();
  void OpenAnnotationsDialog();
  bool SaveAnnotations();
  bool SaveAnnotationsAs();
  void ExportAnnotationsDialog();
  void ClearSystemAnnotations();
  // The caption: the annotation file's title (or "Cartavo") and the map name.
  void UpdateCaption();
  // The annotation-file label: the file name, " *" while modified.
  void UpdateAnnotationFileLabel();
  // A modified set saved without asking (before another map, when the map set closes);
  // true when nothing is left unsaved.
  bool AutoSaveAnnotations(const std::string& when);
  // The drawing parameters of the map view as it is now (screen mode).
  annotations::RenderParams ScreenRenderParams() const;
  // Shows or hides the annotations ("Display Map &Annotations", the HideWP button).
  void SetAnnotationsShown(bool on);
  // The slide show: steps the view to the next flagged waypoint; the status text.
  std::string SlideShowStart();
  std::string SlideShowNext();
  std::string SlideShowPrevious();
  // The measuring aids: the spike box, the bombsight's traced distance (F5 zeroes it),
  // the spike at the cursor (F6), the jump to the spike, and the pencil's pen.
  void ZeroTracedDistance();
  void SetSpikeAtCursor();
  void JumpToMeasurementSpike();
  void SetPenWidth(int width);
  void ChoosePenColour();
  QComboBox* SpikeBox() const { return spikeDistance_; }
  const BombsightTrace& Bombsight() const { return bombsight_; }
  PencilTrace& Pencil() { return *pencil_; }
  // What a mouse move does for the measuring tools (spike box, traced distance, pencil).
  void MeasureOnMove(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  // "What's This?" at view position `p`: names the annotation there in the status.
  void WhatsThis(const QPoint& p);
  // Deletes the annotation nearest to `p` after asking; from the menu, says when there
  // is none (the Delete key stays quiet).
  void DeleteNearestWaypoint(const QPoint& p, bool fromMenu);
  // Parses `text` and shows that place; `caller` names the request in the log.
  bool GotoPlaceInString(const std::string& text, const std::string& caller);
  // Puts the measurement spike and its marker at `ll`.
  void SetMeasurementSpike(const geodesy::LatLon& ll);

  // The readout text for the position under the cursor (current coordinate style).
  QString ReadoutText() const;
  // The position under the cursor in display style `style` (0..7).
  QString StyleText(int style) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildMenus();
  void BuildToolbar();
  void MouseMovedTo(const QPoint& p);
  void DoubleClickAt(const QPoint& p);
  void MapTypeClick(int type);
  void NextMapTypeClick();
  // The scale dialog for a position: the chosen map's index, the current map's on
  // Cancel, -1 when no map of any scale is there.
  int AskForScale(const geodesy::LatLon& ll);
  void ApplyZoomText(const QString& text);
  QToolButton* ScaleButton(int type) const;
  void DrawScale();
  void ResetAllWindowSizes();
  void NextCoordinateStyle();
  void NextDistanceUnit();
  void CopyCursorPosition();
  // Shift and Ctrl switch the mouse tool while they are held (key and mouse events).
  void ApplyModifiers(Qt::KeyboardModifiers modifiers);
  void PressTool(maplib::MouseTool tool);
  maplib::MouseTool PressedTool() const;
  void ShowElevation();
  void ShowImage(const std::filesystem::path& image);  // gives the cache image to the view
  void ZoomChangeTimer();
  void HousekeepingTick();
  // The factory commands on the map on screen; `reload` after the record changed.
  void RunFactoryCommand(int which);
  std::filesystem::path MapSetFile() const;
  // After another map is shown: the set read again with the automatic file of the new
  // map (`saved`: the changes are on disk), caches of the old map dropped.
  void AnnotationsAfterMapChange(bool saved, const std::string& autoKey);
  void PlaceCornerTicks();
  void MarkDoubleClick(const geodesy::LatLon& ll);
  void ShowMapContextMenu(const QPoint& at, const QPoint& global);
  void DrawMapAnnotations(QPainter& p);
  void BuildSpikeBox(QToolBar* row);
  void BuildMeasureMenus(QMenu* edit, QMenu* tools);
  void DrawLiveSegments(QPainter& p);
  void AddLiveSegment(const DrawSegment& s);
  std::string ShowSlide(const annotations::SlideShow::Result& r);

  maplib::Session& state_;
  maplib::MapTable& table_;
  maplib::IniFile& ini_;
  LogWindow& logger_;
  maplib::ViewerOptions options_;
  maplib::CacheCleaner cleaner_;
  class FindDiskDialog* findDisk_ = nullptr;  // "Map File Not Found"
  class ExtractingWindow* extracting_ = nullptr;   // "Extracting..."

  MapView* view_;
  QComboBox* zoomCombo_;
  QToolButton *scale250kButton_, *scale100kButton_, *scale63kButton_, *scale24kButton_;
  QToolButton *bombsightButton_, *handButton_, *zoomButton_, *pencilButton_;
  QButtonGroup* scaleGroup_;
  QAction* scaleMenuAction_ = nullptr;  // "Change Map Scales", hidden with the buttons
  QMenu* factoryMenu_ = nullptr;        // the factory commands, for MasterOfUniverse only
  std::map<int, QAction*> scaleActions_;  // the toolbar slots of the scale buttons, hidden when unused
  QComboBox* positionReadout_;  // the position readout, one item per coordinate style
  class ScalePanel* scalePanel_;
  QLabel *filePanel_, *statusPanel_;

  geodesy::UtmCoord viewCenter_{0, 0, -1};
  geodesy::LatLon cursorLatLon_{};
  PixelPoint cursorPixel_{};
  bool cursorOnMap_ = false;
  maplib::MouseTool savedTool_ = maplib::MouseTool::Bomb;
  bool hadModifiers_ = false;
  bool unattended_ = false;
  QLabel* elevationBox_ = nullptr;             // the elevation box, shown with DisplayNED
  maplib::IDZTileStore tiles_;
  QPoint dragFrom_;
  QPoint lastMouse_;            // the last mouse position over the map, for refreshes
  class QTimer* zoomChange_ = nullptr;  // refreshes zoom box, scale bar and readouts after repaints
  class QTimer* housekeepingTimer_ = nullptr;     // every 500 ms: window-state housekeeping
  bool wasMinimized_ = false;
  bool dragging_ = false;

  annotations::AnnotationSet anno_;
  annotations::AnnotationEnvironment annoEnv_;
  annotations::AnnotationReader annoReader_{anno_, annoEnv_};
  annotations::AnnotationFiles annoFiles_{anno_, annoReader_, annoEnv_, state_.Config.AnnotationFile};
  int annoLocks_ = 0;
  AnnotationPainter annotationPainter_;
  annotations::SlideShow slides_;
  bool showAnnotations_ = true;
  QAction* displayAnnotationsAction_ = nullptr;
  QToolButton* hideAnnotationsButton_ = nullptr;

  QComboBox* spikeDistance_ = nullptr;  // the spike box
  BombsightTrace bombsight_;
  std::unique_ptr<PencilHost> pencilHost_;
  std::unique_ptr<PencilTrace> pencil_;
  class DistanceAreaDialog* dispDistArea_ = nullptr;
  // Segments drawn while dragging or tracing: shown until the view moves or is redrawn
  // on purpose (F5), as lines drawn straight on the window would be.
  std::vector<DrawSegment> liveSegments_;
  std::vector<QAction*> penWidthActions_;  // "Hairline", "1".."9" of the Tools menu
};

}  // namespace viewer
