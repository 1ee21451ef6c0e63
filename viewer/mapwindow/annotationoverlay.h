#pragma once
// The annotations over the map view: the grid and frame lines, the annotation set when
// it is shown, and the two controls that show or hide it ("Display Map &Annotations"
// and the toolbar's HideWP button), kept in step.
#include <QObject>

#include <functional>

#include "annotations/rendergeometry.h"
#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/vieweroptions.h"
#include "viewer/render/annotationpainter.h"

class QAction;
class QPainter;
class QToolBar;
class QToolButton;

namespace viewer {

class AnnotationDocument;
class MapView;

class AnnotationOverlay : public QObject {
 public:
  AnnotationOverlay(const MapView& view, const maplib::Session& session, const maplib::MapTable& table,
                    const maplib::ViewerOptions& options, AnnotationDocument& annotations);

  void AddHideButton(QToolBar& bar);    // "A": down while the annotations are hidden
  void SetMenuAction(QAction* action);  // "Display Map &Annotations"
  bool Shown() const { return shown_; }
  // Shows or hides the annotations; the menu item and the button follow.
  void SetShown(bool on);
  void Draw(QPainter& p);
  // The overlays and, when shown, the annotations with other parameters (a printed page).
  void DrawWith(QPainter& p, const annotations::RenderParams& params);
  // The drawing resolution on the screen (the print preview's); 96 when not set.
  std::function<double()> drawingDpi;
  // Looks for drawings and images again (the annotation files were read again).
  void ForgetFiles() { painter_.ForgetFiles(); }
  // One pass onto an exported picture: the overlays and the annotations as `params`
  // ask, whether or not they are shown on screen (with a painter of its own, so the
  // screen's drawing caches stay).
  void DrawOnPicture(QPainter& p, const annotations::RenderParams& params);

 private:
  // The drawing parameters of the map view as it is now (screen mode).
  annotations::RenderParams ScreenRenderParams() const;
  AnnotationContext Context() const;

  const MapView& view_;
  const maplib::Session& session_;
  const maplib::MapTable& table_;
  const maplib::ViewerOptions& options_;
  AnnotationDocument& annotations_;
  AnnotationPainter painter_;
  AnnotationPainter picturePainter_;
  bool shown_ = true;
  QAction* menuAction_ = nullptr;
  QToolButton* hideButton_ = nullptr;
};

}  // namespace viewer
