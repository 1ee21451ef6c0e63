#pragma once
// The traced distance of the bombsight tool: dragging with the left button adds up the
// ground length of the path and, while an area unit is chosen, the area the path
// sweeps (a fan of triangles from the drag's first point). Both accumulate over any
// number of drags until zeroed (F5).
#include <optional>
#include <string>

#include "viewer/measure/drawsegment.h"

namespace viewer {

// One mouse move over a loaded map, as the bombsight sees it.
struct DragEvent {
  bool leftDown = false;                  // the left button is held
  bool bombTool = false;                  // the bombsight tool is the selected one
  bool alt = false;                       // Alt held: the segment is taken off instead of added
  long double easting = 0, northing = 0;  // the cursor, metres in the current map's zone
  int mouseX = 0, mouseY = 0;             // the mouse, window pixels
};

struct DragResult {
  bool dragging = false;               // this move was a measuring drag
  std::optional<DrawSegment> segment;  // to draw on the window now
  std::optional<std::string> status;   // new status-line text
};

class BombsightTrace {
 public:
  // MouseDrag. `unitIndex` is the spike box's unit (0..6); `areaUnits` the area unit of
  // the options (0: no area tracing).
  DragResult MouseDrag(const DragEvent& e, int unitIndex, int areaUnits);
  // UpdateTracedDistance: the status text for `metres` and the area traced so far;
  // always given (kept optional for callers that also take "no new text").
  std::optional<std::string> UpdateTracedDistance(long double metres, int unitIndex, int areaUnits) const;
  // F5: distance and area back to 0; the status text. The window redraws the map
  // afterwards, which removes the segments drawn so far.
  std::string Zero(int areaUnits);

  long double Distance() const { return distance_; }  // metres
  long double Area() const { return area_; }          // square metres, positive clockwise
  bool Dragging() const { return dragging_; }

 private:
  struct Point {
    long double e = 0, n = 0;
  };
  struct Pixel {
    int x = 0, y = 0;
  };
  static constexpr int kIdleLimit = 10000;

  long double distance_ = 0;
  long double area_ = 0;
  Point last_;                      // the cursor at the previous drag event
  std::optional<Pixel> lastPixel_;  // none after an idle move and after zeroing
  Point fanStart_, fanPrevious_;
  bool dragging_ = false;
  int idle_ = 0;  // moves without a drag since the last one
};

}  // namespace viewer
