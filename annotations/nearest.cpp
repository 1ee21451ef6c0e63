/*
 * Picks the annotation under the mouse from the pixel positions FirstSweep last cached, so results
 * follow the latest drawing. Both searches scan every slot and keep only a strictly smaller
 * squared distance, so a tie goes to the lower slot.
 */
#include "annotations/nearest.h"

#include <cstdlib>

namespace annotations {

namespace {

// Unplaced annotations carry -1 in the cache, so any negative coordinate counts as not drawn.
bool Drawn(const Annotation& a) { return a.InUse && a.ScreenCache.X >= 0 && a.ScreenCache.Y >= 0; }

int64_t Squared(const Annotation& a, int64_t x, int64_t y) {
  const int64_t dx = a.ScreenCache.X - x, dy = a.ScreenCache.Y - y;
  return dx * dx + dy * dy;
}

}  // namespace

int NearestWaypoint(const AnnotationSet& set, int64_t x, int64_t y) {
  int best = -1;
  int64_t bestD = 0;
  for (int i = 0; i <= kLastSlot; ++i) {
    const Annotation& a = set.Annotations[i];
    // The 50-pixel box test runs before the squared distance, so far annotations never reach the
    // comparison.
    if (!Drawn(a) || std::llabs(a.ScreenCache.X - x) >= 50 || std::llabs(a.ScreenCache.Y - y) >= 50) continue;
    const int64_t d = Squared(a, x, y);
    if (best < 0 || d < bestD) {
      best = i;
      bestD = d;
    }
  }
  return best;
}

int WhatsThisSlot(const AnnotationSet& set, int64_t x, int64_t y) {
  int best = -1;
  int64_t bestD = 0;
  for (int i = 0; i <= kLastSlot; ++i) {
    const Annotation& a = set.Annotations[i];
    if (!Drawn(a)) continue;
    const int64_t d = Squared(a, x, y);
    if (best < 0 || d < bestD) {
      best = i;
      bestD = d;
    }
  }
  // The 30-pixel radius is compared squared (900), so a point 21 across and 21 down (882)
  // qualifies and one 22 and 22 (968) does not.
  return best >= 0 && bestD < 30 * 30 ? best : -1;
}

}  // namespace annotations
