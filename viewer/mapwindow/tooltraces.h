#pragma once
// What the bombsight and the pencil leave while the mouse moves: the bombsight's traced
// distance (F5 zeroes it), the pencil's stroke that becomes a path annotation, the pen
// (colour and width), and the segments drawn while dragging or tracing. The segments
// stay until the view moves or is redrawn on purpose (F5), as lines drawn straight on
// the window would.
#include <QObject>
#include <QPoint>

#include <memory>
#include <vector>

#include "maplib/mapsets.h"
#include "maplib/vieweroptions.h"
#include "viewer/measure/bombsight.h"
#include "viewer/measure/drawsegment.h"
#include "viewer/measure/pencil.h"

class QAction;
class QMenu;
class QPainter;
class QWidget;

namespace maplib {
class IniFile;
class UserInterface;
}  // namespace maplib

namespace viewer {

class AnnotationDocument;
class DistanceAreaDialog;
class MapView;
class MeasurementSpike;
class MouseTools;
struct MapCursor;

class ToolTraces : public QObject {
 public:
  // `window` owns the dialogs; `unattended`: nobody is there to answer them.
  ToolTraces(QWidget& window, MapView& view, const maplib::Session& session, maplib::ViewerOptions& options,
             maplib::IniFile& ini, const MapCursor& cursor, AnnotationDocument& annotations, const MouseTools& tools,
             const MeasurementSpike& spike, maplib::UserInterface& ui, const bool& unattended);
  ~ToolTraces() override;

  // The mouse moved over the view: the bombsight adds up a drag, the pencil traces.
  void FollowMouse(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void ZeroTracedDistance();  // F5
  void SetPenWidth(int width);
  void ChoosePenColour();
  // "&Width" of the Tools menu: "Hairline", "1".."9", the pen's width checked.
  void FillPenWidthMenu(QMenu& menu);
  // The set was cleared or read again: no press continues the last stroke; for another
  // map the segments go too.
  void Forget(bool mapChanged);
  void DrawLiveSegments(QPainter& p) const;
  void WriteSettings();  // the distance-and-area dialog's choices

  const BombsightTrace& Bombsight() const { return bombsight_; }
  PencilTrace& Pencil() { return *pencil_; }

 private:
  void AddLiveSegment(const DrawSegment& s);

  QWidget& window_;
  MapView& view_;
  const maplib::Session& session_;
  maplib::ViewerOptions& options_;
  const MapCursor& cursor_;
  AnnotationDocument& annotations_;
  const MouseTools& tools_;
  const MeasurementSpike& spike_;
  maplib::UserInterface& ui_;
  BombsightTrace bombsight_;
  DistanceAreaDialog* distArea_ = nullptr;
  std::unique_ptr<PencilHost> pencilHost_;
  std::unique_ptr<PencilTrace> pencil_;
  std::vector<DrawSegment> liveSegments_;
  std::vector<QAction*> penWidthActions_;
};

}  // namespace viewer
