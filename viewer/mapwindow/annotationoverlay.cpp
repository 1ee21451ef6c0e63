/*
 * Draws the map's grid and frame overlays and, when shown, the annotation set, either onto the
 * screen view or onto an exported picture. It also keeps the shown state in step with a menu
 * action and a toolbar button. Screen drawing builds its parameters from the view's scroll,
 * viewport size and zoom and from the viewer options. Picture drawing takes the caller's
 * parameters and uses a painter of its own. Both rebuild a context from the session's current map
 * and the annotation document on every call.
 */
#include "viewer/mapwindow/annotationoverlay.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>

#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/annotationdocument.h"
#include "viewer/mapwindow/panels.h"

namespace viewer {

AnnotationOverlay::AnnotationOverlay(const MapView& view, const maplib::Session& session, const maplib::MapTable& table,
                                     const maplib::ViewerOptions& options, AnnotationDocument& annotations)
    : view_(view), session_(session), table_(table), options_(options), annotations_(annotations) {}

void AnnotationOverlay::AddHideButton(QToolBar& bar) {
  hideButton_ = MakeToolButton("A", "Display/Hide waypoints on map", &bar);
  hideButton_->setObjectName("HideWP");
  bar.addWidget(hideButton_);
  // The button is down while the annotations are hidden, so its state is inverted here. When
  // SetShown later sets the button, the button already has that state, so no further toggle
  // follows.
  connect(hideButton_, &QToolButton::toggled, this, [this](bool down) { SetShown(!down); });
}

void AnnotationOverlay::SetMenuAction(QAction* action) { menuAction_ = action; }

void AnnotationOverlay::SetShown(bool on) {
  shown_ = on;
  // Each control is set only when it differs from `on`. The toggled signal that setChecked sends
  // back then finds the state already matching, which stops the menu action and the button from
  // bouncing between each other.
  if (menuAction_ && menuAction_->isChecked() != on) menuAction_->setChecked(on);
  if (hideButton_ && hideButton_->isChecked() == on) hideButton_->setChecked(!on);
  view_.viewport()->update();
}

annotations::RenderParams AnnotationOverlay::ScreenRenderParams() const {
  annotations::RenderParams r;
  r.originX = static_cast<double>(view_.ScrollX());
  r.originY = static_cast<double>(view_.ScrollY());
  r.frameLines = options_.CornerTicks;
  r.mode = annotations::RenderMode::Screen;
  r.collarTicks = false;
  r.grid = options_.KilometreGrid;
  r.names = options_.ShowWaypointName;
  r.descriptions = options_.ShowWaypointDescription;
  r.notes = options_.ShowWaypointNote;
  // With no drawingDpi callback set, 96 is used.
  r.dpi = drawingDpi ? drawingDpi() : 96;
  r.width = view_.viewport()->width();
  r.height = view_.viewport()->height();
  // mppX is UTMScaleX divided by zoom/100. With UTMScaleX 2 and Scale 200, that is 2 / 2.0 = 1.0;
  // at Scale 50 it is 2 / 0.5 = 4.0. Scale is clamped to at least 1, so a zero or negative scale
  // never reaches the division.
  const int zoom = std::max(1, view_.Scale());
  r.mppX = static_cast<double>(session_.CurrentMap.UTMScaleX) / (zoom / 100.0);
  r.mppY = -r.mppX;  // square pixels
  return r;
}

AnnotationContext AnnotationOverlay::Context() const {
  AnnotationContext ctx;
  ctx.map = &session_.CurrentMap;
  ctx.mapIndex = session_.CurrentMapIndex;
  ctx.mapType = table_.TypeOf(session_.CurrentMapIndex);
  ctx.annotateCollars = options_.AnnotateCollars;
  ctx.env = &annotations_.Environment();
  ctx.imageFolders = {session_.Config.AnnotationFile.parent_path(), session_.Config.ImagesDir,
                      session_.Config.ProgramDir};
  return ctx;
}

void AnnotationOverlay::Draw(QPainter& p) {
  // Nothing at all is drawn, overlays included, until the view has an image and the current map
  // has a non-zero horizontal scale.
  if (!view_.HasImage() || session_.CurrentMap.UTMScaleX == 0) return;
  DrawWith(p, ScreenRenderParams());
}

void AnnotationOverlay::DrawWith(QPainter& p, const annotations::RenderParams& params) {
  const AnnotationContext ctx = Context();
  painter_.DrawOverlays(p, params, ctx);
  // The grid and frame overlays are drawn even while the annotations are hidden; only the
  // annotation set follows shown_.
  if (!shown_) return;
  painter_.DrawAnnotations(p, annotations_.Set(), params, ctx);
}

void AnnotationOverlay::DrawOnPicture(QPainter& p, const annotations::RenderParams& params) {
  if (session_.CurrentMap.UTMScaleX == 0) return;
  const AnnotationContext ctx = Context();
  picturePainter_.DrawOverlays(p, params, ctx);
  // Both passes run whatever shown_ says, because an export draws what `params` asks for.
  picturePainter_.DrawAnnotations(p, annotations_.Set(), params, ctx);
}

}  // namespace viewer
