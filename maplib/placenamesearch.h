#pragma once
// Searching the place-name data set ("<code>NAMES.PNF", placenames.h) without loading
// it: the file stays open and records are read where they lie, the last one kept so that
// a list redrawing the same row does not touch the file again.
//
// Two searches: by the beginning of a name (a bisection of the sorted file, for the
// list that scrolls as the user types) and by a text anywhere in the name (a scan of the
// whole file, in steps so that a window can show progress and stop it).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/diagnostics.h"
#include "maplib/placenames.h"
#include "maplib/readfile.h"

namespace maplib {

class PlaceNameSet {
 public:
  // Opens `path` read-only. False (and closed) when it is missing, not a regular file or
  // cannot be read; told to `problems` when given, as is a trailing partial record (which
  // is left out of the set).
  bool Open(const std::filesystem::path& path, common::DiagnosticSink* problems = nullptr);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  const std::filesystem::path& FileName() const { return path_; }

  // Whole records in the file; 0 when closed.
  size_t Count() const { return count_; }
  // The highest index: Count() - 1, or 0 when closed or empty.
  size_t LastIndex() const { return count_ > 0 ? count_ - 1 : 0; }

  // Record `index`; a record of empty texts when the set is closed, the index is past
  // the end or the read fails. The last record read is kept.
  const PlaceNameRecord& Record(size_t index) const;

  // Where `text` stands in the sorted list: the first record whose normalised name is
  // not below the normalised text (so the first record that begins with it, when one
  // does), or the last record when every name sorts below it. 0 for an empty text or a
  // closed set. Not a promise of a match: the caller compares.
  size_t FindNearest(std::string_view text) const;

  // Reads `count` whole records from `first` on into `bytes` (kPlaceNameRecordSize
  // each); false when they lie beyond the set or the read fails.
  bool ReadRaw(size_t first, size_t count, std::string& bytes) const;

 private:
  RegularFile file_;
  std::filesystem::path path_;
  size_t count_ = 0;
  mutable size_t cachedIndex_ = SIZE_MAX;
  mutable PlaceNameRecord cached_;
};

// True when the normalised `name` begins with the normalised `text` (prefix: an empty
// text begins every name).
bool PlaceNameStartsWith(std::string_view name, std::string_view text);

// The search for a text anywhere in the names, in file order. Names and pattern are
// compared normalised (placenames.h). An empty pattern matches no record.
class PlaceNameSubstringSearch {
 public:
  // Records between two progress reports of the whole search.
  static constexpr size_t kProgressInterval = 2345;

  PlaceNameSubstringSearch(const PlaceNameSet& set, std::string_view pattern);
  // Scans up to `records` more records; false once the whole set has been scanned (or
  // cannot be read any further).
  bool Step(size_t records);
  bool Done() const { return next_ >= total_; }
  size_t Scanned() const { return next_; }  // records looked at so far
  const std::vector<size_t>& Matches() const { return matches_; }

 private:
  const PlaceNameSet& set_;
  std::string pattern_;  // normalised
  size_t next_ = 0, total_ = 0;
  std::vector<size_t> matches_;
  std::string buffer_;
};

// The whole scan at once: `progress` (may be empty) is told the records scanned and the
// matches so far every kProgressInterval records; a set `stop` ends the scan at the next
// report. Returns the indexes of the matching records; `stopped` tells whether it ended
// early.
std::vector<size_t> FindPlaceNamesContaining(const PlaceNameSet& set, std::string_view pattern,
                                             const std::function<void(size_t scanned, size_t matches)>& progress = {},
                                             const std::atomic<bool>* stop = nullptr, bool* stopped = nullptr);

// The status lines of the searches ("Searching 2,345 of 9,999 records, found 12
// matches...", "Found 12 matches.").
std::string SubstringSearchProgressText(size_t index, size_t lastIndex, size_t matches);
std::string SubstringSearchDoneText(size_t matches);

// The columns of the lists: "Name", "Type", "County", "TopoMap", "Elevation",
// "Lat/Lon"; a column outside 0..5 reads "?" (heading and field alike).
inline constexpr int kPlaceColumnCount = 6;
std::string PlaceColumnHeading(int column);
std::string PlaceColumnText(const PlaceNameRecord& r, int column);

}  // namespace maplib
