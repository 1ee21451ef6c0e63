#pragma once
// The pencil tool: a freehand trace becomes an annotation whose path holds whole-metre
// offsets (";dx,dy" steps, with ";Colour" and ";width" words where the pencil changed),
// and whose description can carry the perimeter and area tokens chosen in
// DistanceAreaDialog when the stroke ends.
#include <cstdint>
#include <optional>
#include <string>

#include "annotations/annoset.h"
#include "geodesy/coordinates.h"
#include "viewer/measure/drawsegment.h"

namespace viewer {

// What the pencil needs from the window.
class PencilHost {
 public:
  virtual ~PencilHost() = default;
  // LockAnnotations / UnLockAnnotations of the map window. The pencil pairs every lock
  // with its unlock, also when the dialog throws.
  virtual void LockAnnotations() = 0;
  virtual void UnLockAnnotations() = 0;
  // DistanceAreaDialog shown modally, its area group enabled or not: the token text, empty
  // on Cancel.
  virtual std::string AskDistArea(bool areaEnabled) = 0;
};

// One mouse move over a loaded map while the pencil tool is selected.
struct TraceEvent {
  bool leftDown = false;
  int mouseX = 0, mouseY = 0;        // window pixels
  int64_t scrollX = 0, scrollY = 0;  // the view's scroll position; buffer pixel = scroll + mouse
  geodesy::UtmCoord cursorUTM;       // metres in the current map's zone
  geodesy::LatLon cursorLatLon;
};

// The pencil as the options hold it.
struct PenSettings {
  annotations::BgrColor colour = annotations::kBlue;  // PenColor, BBGGRR
  int width = 2;                                      // PenWidth 0..9, 0 the hairline
};

struct TraceResult {
  std::optional<DrawSegment> segment;  // to draw on the window now
  bool redraw = false;                 // the stroke ended: redraw the map
};

class PencilTrace {
 public:
  // Tolerances in buffer pixels: a press this close to where the last trace ended
  // continues it; an end this close to the start closes the shape (area offered).
  static constexpr int kContinueTolerance = 10;  // inclusive
  static constexpr int kClosedTolerance = 20;    // exclusive
  // A segment is written once the cursor is more than this far (metres) in one axis.
  static constexpr long long kSegmentMetres = 20;

  PencilTrace(annotations::AnnotationSet& set, PencilHost& host) : set_(set), host_(host) {}

  // MouseTrace. `defaultStyle` is the reader's default style, `annotationFile` the
  // current annotation file (the new trace's SourceFile).
  TraceResult MouseTrace(const TraceEvent& e, const PenSettings& pen, const annotations::AnnotationStyle& defaultStyle,
                         const std::string& annotationFile);

  // Forgets the last trace, so that no press continues it: for the window to call when
  // the set is cleared or read again (slot numbers then name other annotations).
  void Forget();

  int Slot() const { return slot_; }  // the current trace's slot, -1 none
  bool Tracing() const { return tracing_; }
  int Segments() const { return segments_; }

 private:
  struct Pixel {
    int64_t x = 0, y = 0;
  };
  static constexpr int kIdleLimit = 2000;

  bool ShouldContinue(const Pixel& buffer) const;
  void StartTrace(const TraceEvent& e, const Pixel& buffer, const annotations::AnnotationStyle& defaultStyle,
                  const std::string& annotationFile);
  void ContinueTrace(const TraceEvent& e, const Pixel& buffer, const PenSettings& pen, TraceResult& r);
  void EndTrace();

  annotations::AnnotationSet& set_;
  PencilHost& host_;

  int slot_ = -1;
  bool tracing_ = false;
  long double lastE_ = 0, lastN_ = 0;  // advanced by whole metres only
  Pixel last_, start_;                 // buffer pixels
  annotations::BgrColor lastColour_ = annotations::kBlue;
  int lastWidth_ = 2;
  int segments_ = 0;
  long long pendingDx_ = 0, pendingDy_ = 0;  // metres not yet written
  int idle_ = 0;
};

// The pencil width items ("1".."9") that carry the check mark for width `w`: w itself
// for 1 and 3..9, "2" for everything else (0 from "Hairline", and 2). "Hairline" never
// carries it.
int CheckedPenWidthItem(int w);

}  // namespace viewer
