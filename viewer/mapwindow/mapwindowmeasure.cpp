// The map window's measuring aids: the spike box, the traced distance of the bombsight,
// the pencil, and their menu commands. The logic lives in viewer/measure; this file
// wires it to the mouse, the menus and the view.
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include "viewer/log/logwindow.h"
#include "viewer/mapwindow/mapcoords.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/measure/spikedistance.h"
#include "viewer/measure/distanceareadialog.h"
#include "viewer/qtext.h"
#include "viewer/render/annotationpainter.h"

namespace viewer {

namespace {

// Lets PencilTrace reach the window without knowing MapWindow: annotation locking is forwarded,
// and the distance/area question goes to the dialog. It returns an empty answer when running
// unattended or while no dialog exists.
class WindowPencilHost : public PencilHost {
 public:
  WindowPencilHost(MapWindow& w, DistanceAreaDialog*& dialog, const bool& unattended)
      : w_(w), dialog_(dialog), unattended_(unattended) {}
  void LockAnnotations() override { w_.LockAnnotations(); }
  void UnLockAnnotations() override { w_.UnLockAnnotations(); }
  std::string AskDistArea(bool areaEnabled) override {
    if (unattended_ || !dialog_) return {};
    return dialog_->Execute(areaEnabled);
  }

 private:
  MapWindow& w_;
  // A reference to the window's pointer, not a copy, so the host sees the dialog assigned after
  // the host is built.
  DistanceAreaDialog*& dialog_;
  const bool& unattended_;
};

}  // namespace

// Builds the spike distance box and the pencil objects. pencilHost_ is made before dispDistArea_
// is assigned, which works only because the host holds a reference to that pointer.
void MapWindow::BuildSpikeBox(QToolBar* row) {
  spikeDistance_ = new QComboBox(row);
  spikeDistance_->setObjectName("SpikeDistance");
  spikeDistance_->setToolTip("Distance and bearing from the {Measurement Spike}; F4 changes the unit");
  for (const char* unit : {"Feet", "Yards", "Meters", "Miles", "Rods", "Chains", "Links"}) spikeDistance_->addItem(unit);
  // A stored unit outside the box's range is clamped to its first or last entry.
  spikeDistance_->setCurrentIndex(std::clamp(options_.SpikeDistanceDisplayType, 0, kSpikeUnitCount - 1));
  spikeDistance_->setMinimumWidth(300);
  connect(spikeDistance_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // currentIndexChanged sends -1 when the box has no current item; that is not a unit.
    if (i < 0) return;
    options_.SpikeDistanceDisplayType = i;
    DrawScale();
  });
  row->addWidget(spikeDistance_);
  pencilHost_ = std::make_unique<WindowPencilHost>(*this, dispDistArea_, unattended_);
  pencil_ = std::make_unique<PencilTrace>(anno_, *pencilHost_);
  dispDistArea_ = new DistanceAreaDialog(ini_, this);
  // Live segments hold viewport pixel positions from the mouse, so after a scroll or zoom they
  // would be drawn in the wrong place and are dropped.
  connect(view_, &MapView::scrolled, this, [this] { liveSegments_.clear(); });
  connect(view_, &MapView::zoomChanged, this, [this] { liveSegments_.clear(); });
}

void MapWindow::BuildMeasureMenus(QMenu* edit, QMenu* tools) {
  auto add = [this](QMenu* menu, const char* text, const char* key, auto&& slot) {
    QAction* a = menu->addAction(text);
    if (*key) a->setShortcut(QKeySequence(key));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(edit, "{&Measurement Spike} = Current Location", "F6", [this] { SetSpikeAtCursor(); });
  add(edit, "[ Zero Traced Distance ]", "F5", [this] { ZeroTracedDistance(); })->setToolTip("Reset the traced distance");
  add(tools, "&Color", "Ctrl+Shift+C", [this] { ChoosePenColour(); });
  QMenu* width = tools->addMenu("&Width");
  // Item 0 ("Hairline") is not checkable while 1 to 9 are, so the index in penWidthActions_ equals
  // the pen width.
  for (int w = 0; w <= 9; ++w) {
    QAction* a = width->addAction(w == 0 ? QString("Hairline") : QString::number(w));
    a->setCheckable(w != 0);
    connect(a, &QAction::triggered, this, [this, w] { SetPenWidth(w); });
    penWidthActions_.push_back(a);
  }
  // Applies the saved width now that the actions exist, setting the first check marks.
  SetPenWidth(options_.PenWidth);
}

void MapWindow::SetPenWidth(int width) {
  // The width is kept in 0..9; for example, 12 becomes 9 and -3 becomes 0. Only items 1 and up are
  // set, each checked if its index equals CheckedPenWidthItem's result, so Hairline never shows a
  // check.
  options_.PenWidth = std::clamp(width, 0, 9);
  const int checked = CheckedPenWidthItem(options_.PenWidth);
  for (size_t i = 1; i < penWidthActions_.size(); ++i) penWidthActions_[i]->setChecked(static_cast<int>(i) == checked);
}

void MapWindow::ChoosePenColour() {
  const QColor c = QColorDialog::getColor(ColourOf(static_cast<uint32_t>(options_.PenColor)), this, "Pencil Color");
  // A cancelled dialog gives an invalid colour and the option keeps its value. Otherwise the
  // colour is packed with red in the low byte, green shifted by 8 and blue by 16; for example,
  // (255, 128, 0) becomes 0x0080FF.
  if (c.isValid())
    options_.PenColor = static_cast<int>(static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
                                         static_cast<uint32_t>(c.blue()) << 16);
}

void MapWindow::ZeroTracedDistance() {
  // Zero returns the status text to show. The live segments drawn for the old trace are then
  // dropped and repainted away.
  Status(bombsight_.Zero(options_.AreaUnit));
  liveSegments_.clear();
  view_->viewport()->update();
}

void MapWindow::SetSpikeAtCursor() {
  if (cursorOnMap_) SetMeasurementSpike(cursorLatLon_);
}

void MapWindow::JumpToMeasurementSpike() { ShowLatLon(state_.MeasurementSpike, view_->Scale()); }

void MapWindow::AddLiveSegment(const DrawSegment& s) {
  liveSegments_.push_back(s);
  // The padding covers the pen's thickness. For example, a segment from (10,20) to (4,8) with
  // width 3 gives pad 5, so the repaint rectangle runs from (-1,3) to (15,25).
  const int pad = s.width + 2;
  view_->viewport()->update(QRect(QPoint(std::min(s.x1, s.x2) - pad, std::min(s.y1, s.y2) - pad),
                                  QPoint(std::max(s.x1, s.x2) + pad, std::max(s.y1, s.y2) + pad)));
}

void MapWindow::DrawLiveSegments(QPainter& p) {
  for (const DrawSegment& s : liveSegments_) {
    QPen pen(ColourOf(s.colour), s.width);
    // Width 0 is drawn as a cosmetic, one-pixel line.
    pen.setCosmetic(s.width == 0);
    p.setPen(pen);
    p.drawLine(s.x1, s.y1, s.x2, s.y2);
  }
}

// Does nothing without an image, a current map, or a cursor on the map. Otherwise it refreshes the
// spike box texts, feeds the move to the bombsight, and then, only with the pencil tool, to the
// pencil.
void MapWindow::MeasureOnMove(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  if (!view_->HasImage() || state_.CurrentMapIndex == -1 || !cursorOnMap_) return;
  const geodesy::UtmCoord cursor = PixelToUTM(state_.CurrentMap, cursorPixel_.x, cursorPixel_.y);
  if (auto items = UpdateSpikeDistance(state_.MeasurementSpike, state_.CurrentMap.UTMZone, cursor.Easting, cursor.Northing)) {
    // Signals are blocked while texts and selection change, so the unit handler does not store or
    // redraw for this refresh.
    QSignalBlocker block(spikeDistance_);
    const int previous = spikeDistance_->currentIndex();
    for (int i = 0; i < kSpikeUnitCount; ++i) spikeDistance_->setItemText(i, ToQt((*items)[static_cast<size_t>(i)]));
    // After every item is rewritten, SpikeItemToReselect decides which index to select again from
    // the one selected before.
    spikeDistance_->setCurrentIndex(SpikeItemToReselect(previous));
  }
  const bool left = buttons & Qt::LeftButton;
  DragEvent drag;
  drag.leftDown = left;
  drag.bombTool = bombsightButton_->isChecked();
  drag.alt = modifiers & Qt::AltModifier;
  drag.easting = cursor.Easting;
  drag.northing = cursor.Northing;
  drag.mouseX = pos.x();
  drag.mouseY = pos.y();
  // The bombsight measures in the unit chosen in the spike box.
  const DragResult d = bombsight_.MouseDrag(drag, spikeDistance_->currentIndex(), options_.AreaUnit);
  if (d.segment) AddLiveSegment(*d.segment);
  if (d.status) Status(*d.status);
  if (pencilButton_->isChecked()) {
    TraceEvent e;
    e.leftDown = left;
    e.mouseX = pos.x();
    e.mouseY = pos.y();
    e.scrollX = view_->ScrollX();
    e.scrollY = view_->ScrollY();
    e.cursorUTM = cursor;
    e.cursorLatLon = cursorLatLon_;
    const TraceResult t = pencil_->MouseTrace(e, PenSettings{static_cast<annotations::BgrColor>(options_.PenColor), options_.PenWidth},
                                              annoReader_.DefaultStyle, state_.Config.AnnotationFile.string());
    if (t.segment) AddLiveSegment(*t.segment);
    // A redraw from the pencil replaces the live segments: they are dropped, the annotation file
    // label is refreshed, and the whole viewport repaints.
    if (t.redraw) {
      liveSegments_.clear();
      UpdateAnnotationFileLabel();
      view_->viewport()->update();
    }
  }
}

}  // namespace viewer
