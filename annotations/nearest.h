#pragma once
// Which annotation the mouse points at, from where each was last drawn on screen.
#include <cstdint>

#include "annotations/annoset.h"

namespace annotations {

// The annotation nearest to the mouse among those drawn less than 50 pixels from it in
// both x and y (smallest squared distance, the first slot on a tie); -1 for none.
int NearestWaypoint(const AnnotationSet& set, int64_t x, int64_t y);
// "What's This?": the drawn annotation nearest to the mouse when it is closer than 30
// pixels; -1 for none.
int WhatsThisSlot(const AnnotationSet& set, int64_t x, int64_t y);

}  // namespace annotations
