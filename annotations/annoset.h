#pragma once
// The annotation set: the fixed pool of 40,001 slots, the reading template with the
// current style, the file-wide texts and the modified flag. One instance lives in the
// viewer; the reader, the writer and the windows work on it.
#include <string>
#include <vector>

#include "annotations/annotypes.h"
#include "common/largebuffer.h"
#include "maplib/userinterface.h"

namespace annotations {

class AnnotationSet {
 public:
  AnnotationSet();
  AnnotationSet(const AnnotationSet&) = delete;
  AnnotationSet& operator=(const AnnotationSet&) = delete;

  std::string AutoPosition;  // shown when the file is opened at start-up (<A ...>)
  std::string Title;         // replaces the program name in the caption (<T ...>)
  std::string MSpike;        // measurement spike position at start-up (<M ...>)
  // Metatags after the file's last waypoint (includes, relative-position bases) that no
  // waypoint carries; written back at the end so that a save keeps them.
  std::string TrailingPassThrough;
  // The reading template: Style is the current style, Level the include depth,
  // PassThrough the metatag text waiting for the next waypoint.
  Annotation Current;
  // The pool. Free general slots only through DeleteAnnotation, ClearAnnotations or
  // FreeSlot, which keep the free-slot hint right. Some 32 MB, in huge pages (it is
  // made while the viewer starts).
  std::vector<Annotation, common::LargeAllocator<Annotation>> Annotations;
  // Where "no free annotations" is said; nothing is said without one.
  maplib::UserInterface* UI = nullptr;

  // The first free general slot prepared from the current style (not yet InUse), or -1
  // when slots 50..40000 are all taken.
  int GetNextAnnotation();
  // Moves used general slots down into free ones below them, keeping their order.
  void CompactAnnotations();
  // Moves the general slots `slotNumbers` (ascending) one place towards the top (`step` -1) or
  // the bottom (+1) of the pool: the annotation beside each run of them goes to the run's
  // other end. False, with nothing moved, when a slot or the annotation it would pass is
  // not a used general slot.
  bool MoveSlots(const std::vector<int>& slotNumbers, int step);
  // Frees every general slot whose Kind is at most `kind` (every one when `all`), then
  // compacts.
  void ClearAnnotations(int32_t kind, bool all);
  // After each waypoint: the current style drops what belongs to one waypoint.
  void ResetOneShot();

  // Places an annotation. `slot` -1 takes the first free general slot and returns it
  // (-1 again when none is free); 0..49 overwrites a reserved slot. ";" in the texts
  // becomes ",". False when nothing was placed.
  bool AddAnnotation(int& slot, const std::string& name, const std::string& desc, int32_t kind,
                     const geodesy::LatLon& position, const std::string& help, const AnnotationStyle& style,
                     const std::string& note);
  void DeleteAnnotation(int slot);
  void FreeSlot(int slot);  // InUse false, UTM zone -1; no modified mark

  bool IsModified() const { return modified_; }
  void SetModified() { modified_ = true; }
  void ClearModified() { modified_ = false; }

  int UsedGeneralCount() const;

 private:
  bool modified_ = false;
  int firstFree_ = kFirstGeneralSlot;  // no general slot below it is free
};

}  // namespace annotations
