/*
 * Keeps the slot pool in order: placing, freeing, compacting and reordering the general slots
 * kFirstGeneralSlot..kLastSlot, while the reserved slots below them are written only by number.
 * firstFree_ is a hint that no general slot below it is free. FreeSlot lowers it, the searches in
 * GetNextAnnotation and AddAnnotation raise it, and CompactAnnotations sets it just past the last
 * used slot. Current.Style is the style that new annotations take, and ResetOneShot clears its
 * per-waypoint parts after each placement.
 */
#include "annotations/annoset.h"

#include <algorithm>

#include "geodesy/coordformat.h"

namespace annotations {

// Built on the first call and shared afterwards. The constructor and NewAnnotationFile copy it
// into Current.Style.
const AnnotationStyle& FactoryStyle() {
  static const AnnotationStyle style = [] {
    AnnotationStyle s;
    s.Text.FontName = "Arial";
    s.Text.FontSize = 11;
    s.Text.FontColor = kBlue;
    s.Text.FontStyle = 0;
    s.Text.TextBackColor = kWhite;
    s.Text.TextDirection = 2;
    s.Text.TextOffset = 3;
    s.Text.TextBackStyle = 0;
    s.Text.TextRotation = 0;
    s.Line.LineMode = kLineOff;
    s.Line.LinePen = 0;
    s.Line.LineWidth = 1;
    s.Line.LineColor = kBlue;
    s.Line.LineBackColor = kWhite;
    s.Symbol.SymKind = kSymbolNone;
    s.Symbol.SymMarker = 2;
    s.Symbol.SymColor = kBlue;
    s.Symbol.SymFill = kYellow;
    s.Symbol.SymWidth = 1;
    s.DxfColor = kBlack;
    return s;
  }();
  return style;
}

// The pool gets all kSlotCount slots here; nothing below resizes it, only slot contents change.
AnnotationSet::AnnotationSet() : Annotations(kSlotCount) { Current.Style = FactoryStyle(); }

int AnnotationSet::GetNextAnnotation() {
  // The scan starts at the hint. The hint then moves to the slot found, or past kLastSlot when the
  // pool is full. The slot stays not InUse, so two calls without a placement return the same slot.
  int slot = std::max(firstFree_, kFirstGeneralSlot);
  while (slot <= kLastSlot && Annotations[slot].InUse) ++slot;
  firstFree_ = slot;
  if (slot > kLastSlot) return -1;
  Annotation& a = Annotations[slot];
  a.Style = Current.Style;
  a.InUse = false;
  a.Name.clear();
  a.Desc.clear();
  a.Note.clear();
  a.WhatsThis.clear();
  a.RelText.clear();
  a.Kind = 0;
  a.ScreenCache = ScreenPlacement{};
  return slot;
}

void AnnotationSet::CompactAnnotations() {
  int to = kFirstGeneralSlot;
  for (int from = kFirstGeneralSlot; from <= kLastSlot; ++from) {
    if (!Annotations[from].InUse) continue;
    if (from != to) {
      // Every slot from to up to from-1 is free, so the swap brings a free slot to from. For
      // example, with 50 and 52 used, 52 moves to 51 and the hint ends at 52.
      std::swap(Annotations[to], Annotations[from]);
      Annotations[from].InUse = false;
      Annotations[from].UTMCache.Zone = -1;
    }
    ++to;
  }
  firstFree_ = to;
}

bool AnnotationSet::MoveSlots(const std::vector<int>& slots, int step) {
  if (slots.empty() || (step != -1 && step != 1)) return false;
  auto used = [this](int slot) {
    return slot >= kFirstGeneralSlot && slot <= kLastSlot && Annotations[static_cast<size_t>(slot)].InUse;
  };
  // Rejects the whole request before anything moves: slots out of order or repeated, reserved,
  // free, or whose neighbour in the move direction is free or outside the pool. Example: A50, B51,
  // C52 with slots {51,52} and step -1 becomes B50, C51, A52.
  for (size_t i = 0; i < slots.size(); ++i)
    if (!used(slots[i]) || !used(slots[i] + step) || (i > 0 && slots[i] <= slots[i - 1])) return false;
  // Each slot changes place with its neighbour, nearest the direction of the move first,
  // so that a run moves as one and its neighbour ends up behind it. Only used slots
  // change places: the free-slot hint stays right.
  if (step < 0)
    for (int slot : slots)
      std::swap(Annotations[static_cast<size_t>(slot)], Annotations[static_cast<size_t>(slot - 1)]);
  else
    for (auto it = slots.rbegin(); it != slots.rend(); ++it)
      std::swap(Annotations[static_cast<size_t>(*it)], Annotations[static_cast<size_t>(*it + 1)]);
  return true;
}

void AnnotationSet::FreeSlot(int slot) {
  if (slot < 0 || slot > kLastSlot) return;
  Annotations[slot].InUse = false;
  Annotations[slot].UTMCache.Zone = -1;
  // A reserved slot is freed too but never lowers the hint, which covers general slots only.
  if (slot >= kFirstGeneralSlot) firstFree_ = std::min(firstFree_, slot);
}

void AnnotationSet::ClearAnnotations(int32_t kind, bool all) {
  for (int i = kFirstGeneralSlot; i <= kLastSlot; ++i) {
    Annotation& a = Annotations[i];
    // Frees a used slot whose Kind is at most kind. With all, every used slot is freed, and free
    // slots also get their UTM cache voided. Reserved slots are never touched.
    if (a.InUse && (all || a.Kind <= kind))
      FreeSlot(i);
    else if (all)
      a.UTMCache.Zone = -1;
  }
  if (all) TrailingPassThrough.clear();
  CompactAnnotations();
}

void AnnotationSet::ResetOneShot() {
  AnnotationStyle& s = Current.Style;
  // AFTER means the line starts at the next waypoint, so after the first placement the mode
  // becomes ON.
  if (s.Line.LineMode == kLineStart) s.Line.LineMode = kLineOn;
  Current.PassThrough.clear();
  Current.RelText.clear();
  s.Link.clear();
  s.Path.clear();
  s.DxfFile.clear();
  s.Slide = false;
  // DXF settings go back to the fixed values written below, not to FactoryStyle's.
  s.DxfScale = 0.3048L;
  s.DxfRotation = 0;
  s.DxfColor = kRed;
  s.DxfWidth = 3;
  s.DxfNoOffset = false;
}

namespace {
std::string NoSemicolons(std::string s) {
  std::replace(s.begin(), s.end(), ';', ',');
  return s;
}
}  // namespace

bool AnnotationSet::AddAnnotation(int& slot, const std::string& name, const std::string& desc, int32_t kind,
                                  const geodesy::LatLon& position, const std::string& help,
                                  const AnnotationStyle& style, const std::string& note) {
  // The same search as GetNextAnnotation, without preparing the slot.
  if (slot == -1) {
    int s = std::max(firstFree_, kFirstGeneralSlot);
    while (s <= kLastSlot && Annotations[s].InUse) ++s;
    firstFree_ = s;
    slot = s;
  }
  // A full pool leaves s past kLastSlot, so the call ends here with slot -1.
  if (slot < 0 || slot > kLastSlot) {
    slot = -1;
    if (UI) {
      UI->Status("Annotation failed, no free annotations");
      UI->Log("Annotation: " + desc + " " + help +
              " failed. Coor: " + geodesy::PairText(geodesy::kFormatDMS, position, false) + " No free annotaions!");
    }
    return false;
  }
  // A reserved slot is overwritten without marking the set modified.
  if (slot >= kFirstGeneralSlot) modified_ = true;
  Annotation& a = Annotations[slot];
  a.InUse = true;
  a.Level = 0;
  a.Position = position;
  a.RelText.clear();
  // The style is copied before ResetOneShot runs. One-shot settings such as Link or the DXF file
  // therefore reach this annotation but not the next, even when style is Current.Style itself.
  a.Style = style;
  a.Name = NoSemicolons(name);
  a.Desc = NoSemicolons(desc);
  a.Note = NoSemicolons(note);
  // WhatsThis keeps any ";" as it is, unlike the three texts above.
  a.WhatsThis = help;
  a.Kind = kind;
  a.SourceFile.clear();
  a.PassThrough.clear();
  a.UTMCache.Zone = -1;
  a.ScreenCache = ScreenPlacement{};
  a.OnScreen = false;
  ResetOneShot();
  return true;
}

void AnnotationSet::DeleteAnnotation(int slot) {
  if (slot < 0 || slot > kLastSlot) return;
  FreeSlot(slot);
  // Deleting marks the set modified even for a reserved slot, unlike FreeSlot.
  modified_ = true;
}

int AnnotationSet::UsedGeneralCount() const {
  int n = 0;
  for (int i = kFirstGeneralSlot; i <= kLastSlot; ++i) n += Annotations[i].InUse;
  return n;
}

}  // namespace annotations
