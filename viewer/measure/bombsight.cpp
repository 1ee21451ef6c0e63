#include "viewer/measure/bombsight.h"

#include <cmath>

#include "geodesy/area.h"
#include "geodesy/distance.h"
#include "viewer/mapwindow/readout.h"

namespace viewer {

DragResult BombsightTrace::MouseDrag(const DragEvent& e, int unitIndex, int areaUnits) {
  DragResult r;
  const bool drag = e.leftDown && e.bombTool;
  if (!drag) {
    if (idle_ < kIdleLimit) ++idle_;
    // The first move without the button after a drag is let pass: a single stray event
    // must not break the line being traced.
    if (idle_ >= 2) {
      lastPixel_.reset();
      dragging_ = false;
    }
    return r;
  }
  // A position that cannot be measured changes nothing (the readout fails the same way).
  if (!std::isfinite(e.easting) || !std::isfinite(e.northing)) {
    r.dragging = dragging_;
    return r;
  }
  idle_ = 0;
  const Point here{e.easting, e.northing};
  if (!dragging_) {
    last_ = fanStart_ = fanPrevious_ = here;
    lastPixel_ = Pixel{e.mouseX, e.mouseY};
  } else {
    const long double s = std::hypot(here.e - last_.e, here.n - last_.n);
    last_ = here;
    distance_ += e.alt ? -s : s;
    if (lastPixel_)
      r.segment = DrawSegment{
          lastPixel_->x, lastPixel_->y, e.mouseX, e.mouseY, e.alt ? annotations::kRed : annotations::kBlue, 2};
    lastPixel_ = Pixel{e.mouseX, e.mouseY};
    if (areaUnits != geodesy::kAreaDisabled) {
      area_ += geodesy::TriangleArea({fanStart_.e, fanStart_.n}, {fanPrevious_.e, fanPrevious_.n}, {here.e, here.n});
      fanPrevious_ = here;
    }
    r.status = UpdateTracedDistance(distance_, unitIndex, areaUnits);
  }
  dragging_ = r.dragging = true;
  return r;
}

std::optional<std::string> BombsightTrace::UpdateTracedDistance(long double metres, int unitIndex,
                                                                int areaUnits) const {
  // The unit texts take any unit number (an unknown one reads as metres) and throw nothing.
  std::string text = "Traced Distance [" + geodesy::MetresText(SpikeUnit(unitIndex), metres) + "]";
  if (areaUnits != geodesy::kAreaDisabled) text += "; Area " + geodesy::AreaToStr(areaUnits, area_);
  return text;
}

std::string BombsightTrace::Zero(int areaUnits) {
  distance_ = 0;
  area_ = 0;
  lastPixel_.reset();
  fanStart_ = fanPrevious_ = Point{};
  return areaUnits != geodesy::kAreaDisabled
             ? "Distance and Area zeroed."
             : "Distance zeroed, area disabled (see 'Coordinate and System Options' to enable).";
}

}  // namespace viewer
