#include "viewer/measure/pencil.h"

#include <cmath>
#include <cstdlib>

#include "annotations/annokeywords.h"
#include "common/numtext.h"

namespace viewer {

namespace {

// Holds the annotation lock for as long as it lives.
class LockGuard {
 public:
  explicit LockGuard(PencilHost& host) : host_(host) { host_.LockAnnotations(); }
  ~LockGuard() { host_.UnLockAnnotations(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  PencilHost& host_;
};

// Whole metres, halves to even as the rest of the program rounds.
long long WholeMetres(long double metres) { return common::TruncSaturated(std::nearbyint(metres)); }

// The label of a trace goes to the side away from its first segment.
uint8_t DirectionAwayFrom(long long dx, long long dy) {
  if (dy > 0) return dx > 0 ? 5 : 3;  // south-west, south-east
  return dx > 0 ? 7 : 1;              // north-west, north-east
}

}  // namespace

bool PencilTrace::ShouldContinue(const Pixel& buffer) const {
  // A slot freed because its stroke was too short is never continued: the continued
  // trace would be neither shown nor saved. Forget() already drops it; the InUse test
  // also covers a slot freed behind our back.
  if (slot_ < 0 || !set_.Annotations[slot_].InUse) return false;
  if (tracing_) return true;
  return std::llabs(buffer.x - last_.x) <= kContinueTolerance && std::llabs(buffer.y - last_.y) <= kContinueTolerance;
}

void PencilTrace::StartTrace(const TraceEvent& e, const Pixel& buffer, const annotations::AnnotationStyle& defaultStyle,
                             const std::string& annotationFile) {
  {
    LockGuard lock(host_);
    slot_ = set_.GetNextAnnotation();
    if (slot_ >= 0) {
      annotations::Annotation& a = set_.Annotations[slot_];
      a.InUse = true;
      a.Level = 0;
      a.Position = e.cursorLatLon;
      a.RelText.clear();
      a.Style = defaultStyle;
      a.Name.clear();
      a.Desc.clear();
      a.Note.clear();
      a.WhatsThis = "a base coordinate for a freehand draw.";
      a.Kind = annotations::kKindUser;
      a.SourceFile = annotationFile;
      a.PassThrough.clear();
      a.Style.Path.clear();
      a.UTMCache = e.cursorUTM;
      a.ScreenCache = annotations::ScreenPlacement{};  // all -1
      set_.SetModified();
    }
  }
  // Also without a slot: the next move of the stroke tries again from here.
  lastColour_ = annotations::kBlue;
  lastWidth_ = 2;
  last_ = start_ = buffer;
  lastE_ = e.cursorUTM.Easting;
  lastN_ = e.cursorUTM.Northing;
  segments_ = 0;
  pendingDx_ = pendingDy_ = 0;
}

void PencilTrace::ContinueTrace(const TraceEvent& e, const Pixel& buffer, const PenSettings& pen, TraceResult& r) {
  annotations::Annotation& a = set_.Annotations[slot_];
  std::string& path = a.Style.Path;
  if (pen.colour != lastColour_) {
    path += ";" + annotations::ColourWord(pen.colour);
    lastColour_ = pen.colour;
  }
  if (pen.width != lastWidth_) {
    path += ";" + std::to_string(pen.width);
    lastWidth_ = pen.width;
  }
  if (!std::isfinite(e.cursorUTM.Easting) || !std::isfinite(e.cursorUTM.Northing)) return;
  const long long dx = WholeMetres(e.cursorUTM.Easting - lastE_);
  const long long dy = WholeMetres(e.cursorUTM.Northing - lastN_);
  if (std::llabs(dx) <= kSegmentMetres && std::llabs(dy) <= kSegmentMetres) {
    pendingDx_ = dx;
    pendingDy_ = dy;
    return;
  }
  path += ";" + std::to_string(dx) + "," + std::to_string(dy);
  // By the metres written, not to the cursor: the path and this position stay in step.
  lastE_ += static_cast<long double>(dx);
  lastN_ += static_cast<long double>(dy);
  if (segments_ == 0) {
    a.Style.Text.TextDirection = DirectionAwayFrom(dx, dy);
    a.Style.Text.TextOffset = 1;
  }
  r.segment = DrawSegment{static_cast<int>(last_.x - e.scrollX),
                          static_cast<int>(last_.y - e.scrollY),
                          e.mouseX,
                          e.mouseY,
                          pen.colour,
                          pen.width};
  last_ = buffer;
  pendingDx_ = pendingDy_ = 0;
  ++segments_;
}

void PencilTrace::EndTrace() {
  const bool ours = slot_ >= 0 && set_.Annotations[slot_].InUse;
  if (ours) {
    // The rest of the stroke, written even when it is no step at all.
    set_.Annotations[slot_].Style.Path += ";" + std::to_string(pendingDx_) + "," + std::to_string(pendingDy_);
  }
  if (ours && segments_ > 1) {
    const bool closed =
        std::llabs(last_.x - start_.x) < kClosedTolerance && std::llabs(last_.y - start_.y) < kClosedTolerance;
    LockGuard lock(host_);
    set_.Annotations[slot_].Desc = host_.AskDistArea(closed);
    set_.SetModified();
  } else {
    if (ours) set_.FreeSlot(slot_);
    segments_ = 0;
    slot_ = -1;  // nothing left to continue
  }
}

TraceResult PencilTrace::MouseTrace(const TraceEvent& e, const PenSettings& pen,
                                    const annotations::AnnotationStyle& defaultStyle,
                                    const std::string& annotationFile) {
  TraceResult r;
  const Pixel buffer{e.scrollX + e.mouseX, e.scrollY + e.mouseY};
  if (e.leftDown) {
    if (ShouldContinue(buffer))
      ContinueTrace(e, buffer, pen, r);
    else
      StartTrace(e, buffer, defaultStyle, annotationFile);
    tracing_ = true;
    idle_ = 0;
    return r;
  }
  if (idle_ < kIdleLimit) ++idle_;
  // The first two moves without the button are let pass, so that a stray event does
  // not end the stroke.
  if (idle_ >= 3 && tracing_) {
    tracing_ = false;  // first: the dialog below runs an event loop of its own
    EndTrace();
    r.redraw = true;
  }
  return r;
}

void PencilTrace::Forget() {
  slot_ = -1;
  tracing_ = false;
  segments_ = 0;
  pendingDx_ = pendingDy_ = 0;
}

int CheckedPenWidthItem(int w) { return w == 1 || (w >= 3 && w <= 9) ? w : 2; }

}  // namespace viewer
