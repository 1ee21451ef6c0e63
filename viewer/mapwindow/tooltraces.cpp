/*
 * Turns mouse moves over the map into the bombsight's distance traces and the pencil's freehand
 * strokes, and keeps the short line segments each move adds until a scroll, a zoom or a finished
 * stroke drops them. DrawLiveSegments draws the segments over the view, and each new one repaints
 * only its own patch. The pencil reaches the annotation file and the distance-and-area dialog
 * through a host object, and the pen width and colour are kept in the viewer options.
 */
#include "viewer/mapwindow/tooltraces.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QPainter>

#include <algorithm>

#include "maplib/userinterface.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/annotationdocument.h"
#include "viewer/mapwindow/mapcoords.h"
#include "viewer/mapwindow/mapcursor.h"
#include "viewer/mapwindow/measurementspike.h"
#include "viewer/mapwindow/mousetools.h"
#include "viewer/measure/distanceareadialog.h"
#include "viewer/render/annotationpainter.h"

namespace viewer {

namespace {

// The pencil locks the set through the annotation file and asks for the perimeter and
// area tokens with the dialog, unless nobody is there to answer.
class DocumentPencilHost : public PencilHost {
 public:
  // The dialog pointer and the unattended flag are held by reference, so the host sees the dialog
  // created after it and any later change of the flag.
  DocumentPencilHost(AnnotationDocument& annotations, DistanceAreaDialog*& dialog, const bool& unattended)
      : annotations_(annotations), dialog_(dialog), unattended_(unattended) {}
  void LockAnnotations() override { annotations_.LockAnnotations(); }
  void UnLockAnnotations() override { annotations_.UnLockAnnotations(); }
  std::string AskDistArea(bool areaEnabled) override {
    // An empty string means no answer, which is always the result when unattended or when no
    // dialog exists.
    if (unattended_ || !dialog_) return {};
    return dialog_->Execute(areaEnabled);
  }

 private:
  AnnotationDocument& annotations_;
  DistanceAreaDialog*& dialog_;
  const bool& unattended_;
};

}  // namespace

ToolTraces::ToolTraces(QWidget& window, MapView& view, const maplib::Session& session, maplib::ViewerOptions& options,
                       maplib::IniFile& ini, const MapCursor& cursor, AnnotationDocument& annotations,
                       const MouseTools& tools, const MeasurementSpike& spike, maplib::UserInterface& ui,
                       const bool& unattended)
    : window_(window),
      view_(view),
      session_(session),
      options_(options),
      cursor_(cursor),
      annotations_(annotations),
      tools_(tools),
      spike_(spike),
      ui_(ui) {
  // The host is built before distArea_ is set, which works because it holds a reference to that
  // member rather than its value.
  pencilHost_ = std::make_unique<DocumentPencilHost>(annotations_, distArea_, unattended);
  pencil_ = std::make_unique<PencilTrace>(annotations_.Set(), *pencilHost_);
  distArea_ = new DistanceAreaDialog(ini, &window_);
  // Live segments are drawn at the view coordinates they were made at, so a scroll or a zoom drops
  // them.
  connect(&view_, &MapView::scrolled, this, [this] { liveSegments_.clear(); });
  connect(&view_, &MapView::zoomChanged, this, [this] { liveSegments_.clear(); });
}

ToolTraces::~ToolTraces() = default;

void ToolTraces::FillPenWidthMenu(QMenu& menu) {
  for (int w = 0; w <= 9; ++w) {
    // Item 0 is the hairline and cannot be checked; items 1 to 9 are the widths.
    QAction* a = menu.addAction(w == 0 ? QString("Hairline") : QString::number(w));
    a->setCheckable(w != 0);
    connect(a, &QAction::triggered, this, [this, w] { SetPenWidth(w); });
    penWidthActions_.push_back(a);
  }
  SetPenWidth(options_.PenWidth);
}

void ToolTraces::SetPenWidth(int width) {
  // Widths out of range are clamped: 12 stores 9, and -1 stores 0.
  options_.PenWidth = std::clamp(width, 0, 9);
  const int checked = CheckedPenWidthItem(options_.PenWidth);
  // Only items 1 to 9 are touched, and an item is checked when its index equals the one
  // CheckedPenWidthItem gives.
  for (size_t i = 1; i < penWidthActions_.size(); ++i) penWidthActions_[i]->setChecked(static_cast<int>(i) == checked);
}

void ToolTraces::ChoosePenColour() {
  const QColor c = QColorDialog::getColor(ColourOf(static_cast<uint32_t>(options_.PenColor)), &window_, "Pencil Color");
  // A cancelled dialog gives an invalid colour, and the option is kept. The colour is packed with
  // red in the low byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
  if (c.isValid())
    options_.PenColor = static_cast<int>(static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
                                         static_cast<uint32_t>(c.blue()) << 16);
}

void ToolTraces::ZeroTracedDistance() {
  // The status line shows the text that the bombsight's Zero returns, and the whole viewport
  // repaints to remove the cleared segments.
  ui_.Status(bombsight_.Zero(options_.AreaUnit));
  liveSegments_.clear();
  view_.viewport()->update();
}

void ToolTraces::Forget(bool mapChanged) {
  pencil_->Forget();
  // The pencil always forgets its trace, but the segments survive unless the map changed.
  if (mapChanged) liveSegments_.clear();
}

void ToolTraces::WriteSettings() {
  if (distArea_) distArea_->WriteSettings();
}

void ToolTraces::AddLiveSegment(const DrawSegment& s) {
  liveSegments_.push_back(s);
  // The repainted rectangle is the segment's bounds grown by its width plus 2: a segment from
  // (10,20) to (30,5) at width 3 gives a pad of 5 and the rectangle (5,0)-(35,25).
  const int pad = s.width + 2;
  view_.viewport()->update(QRect(QPoint(std::min(s.x1, s.x2) - pad, std::min(s.y1, s.y2) - pad),
                                 QPoint(std::max(s.x1, s.x2) + pad, std::max(s.y1, s.y2) + pad)));
}

void ToolTraces::DrawLiveSegments(QPainter& p) const {
  for (const DrawSegment& s : liveSegments_) {
    QPen pen(ColourOf(s.colour), s.width);
    // Width 0 is drawn with a cosmetic pen, which is one device pixel wide whatever the painter's
    // transform.
    pen.setCosmetic(s.width == 0);
    p.setPen(pen);
    p.drawLine(s.x1, s.y1, s.x2, s.y2);
  }
}

void ToolTraces::FollowMouse(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  // Nothing is traced without an image, a current map and the cursor on that map.
  if (!view_.HasImage() || session_.CurrentMapIndex == -1 || !cursor_.onMap) return;
  const geodesy::UtmCoord cursor = PixelToUTM(session_.CurrentMap, cursor_.pixel.x, cursor_.pixel.y);
  const bool left = buttons & Qt::LeftButton;
  DragEvent drag;
  drag.leftDown = left;
  drag.bombTool = tools_.IsDown(maplib::MouseTool::Bomb);
  drag.alt = modifiers & Qt::AltModifier;
  drag.easting = cursor.Easting;
  drag.northing = cursor.Northing;
  drag.mouseX = pos.x();
  drag.mouseY = pos.y();
  // Every move reaches the bombsight, even with another tool down; bombTool tells it whether its
  // own tool is active.
  const DragResult d = bombsight_.MouseDrag(drag, spike_.UnitIndex(), options_.AreaUnit);
  if (d.segment) AddLiveSegment(*d.segment);
  if (d.status) ui_.Status(*d.status);
  // The pencil traces only while the Draw tool is down.
  if (tools_.IsDown(maplib::MouseTool::Draw)) {
    TraceEvent e;
    e.leftDown = left;
    e.mouseX = pos.x();
    e.mouseY = pos.y();
    e.scrollX = view_.ScrollX();
    e.scrollY = view_.ScrollY();
    e.cursorUTM = cursor;
    e.cursorLatLon = cursor_.latLon;
    const TraceResult t =
        pencil_->MouseTrace(e, PenSettings{static_cast<annotations::BgrColor>(options_.PenColor), options_.PenWidth},
                            annotations_.DefaultStyle(), session_.Config.AnnotationFile.string());
    if (t.segment) AddLiveSegment(*t.segment);
    // A redraw drops the stroke's live segments, updates the file label and repaints the whole
    // viewport.
    if (t.redraw) {
      liveSegments_.clear();
      annotations_.UpdateAnnotationFileLabel();
      view_.viewport()->update();
    }
  }
}

}  // namespace viewer
