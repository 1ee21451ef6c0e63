// Which annotation the mouse points at.
#include <gtest/gtest.h>

#include "annotations/nearest.h"

using namespace annotations;

namespace {

void DrawAt(AnnotationSet& set, int slot, int64_t x, int64_t y) {
  set.Annotations[slot].InUse = true;
  set.Annotations[slot].ScreenCache = ScreenPlacement{0, x, y};
}

}  // namespace

TEST(Nearest, WithinFiftyPixelsEachWayTheClosestWins) {
  AnnotationSet set;
  DrawAt(set, 60, 110, 100);  // 10 px
  DrawAt(set, 61, 120, 100);  // 20 px
  EXPECT_EQ(NearestWaypoint(set, 100, 100), 60);
  AnnotationSet edge;
  DrawAt(edge, 70, 149, 100);
  EXPECT_EQ(NearestWaypoint(edge, 100, 100), 70);  // 49 px in x still counts
  DrawAt(edge, 70, 150, 100);
  EXPECT_EQ(NearestWaypoint(edge, 100, 100), -1);  // 50 px does not
  DrawAt(edge, 71, 100, 100);
  edge.Annotations[71].InUse = false;  // freed slots never count
  EXPECT_EQ(NearestWaypoint(edge, 100, 100), -1);
  AnnotationSet tie;
  DrawAt(tie, 80, 105, 100);
  DrawAt(tie, 90, 95, 100);
  EXPECT_EQ(NearestWaypoint(tie, 100, 100), 80);  // the first slot on a tie
  AnnotationSet undrawn;
  undrawn.Annotations[55].InUse = true;  // never drawn: position -1
  EXPECT_EQ(NearestWaypoint(undrawn, 0, 0), -1);
}

TEST(Nearest, WhatsThisNeedsLessThanThirtyPixels) {
  AnnotationSet set;
  DrawAt(set, kSlotSpike, 100, 129);
  EXPECT_EQ(WhatsThisSlot(set, 100, 100), kSlotSpike);
  DrawAt(set, kSlotSpike, 100, 130);
  EXPECT_EQ(WhatsThisSlot(set, 100, 100), -1);
  DrawAt(set, 50, 118, 118);  // about 25.5 px away diagonally
  EXPECT_EQ(WhatsThisSlot(set, 100, 100), 50);
}
