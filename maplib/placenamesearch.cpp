#include "maplib/placenamesearch.h"

#include <algorithm>
#include <cstring>

#include "geodesy/numberformat.h"

namespace maplib {

namespace {

// Records read at once by the scan: large enough that the file is read in big pieces,
// small enough to stay in the cache.
constexpr size_t kScanBlock = 4096;

// The normalised name of a raw record into `out` (room for kPlaceNameCapacity bytes);
// returns its length. The same rule as NormalisedPlaceName, without allocating.
size_t NormaliseRawName(const uint8_t* record, char* out) {
  const size_t length = std::min<size_t>(record[0], kPlaceNameCapacity);
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = static_cast<char>(record[1 + i]);
    if (c == ' ' || c == '-' || c == '_') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out[n++] = c;
  }
  return n;
}

// Ordinal comparison of two normalised names, bytes unsigned.
int CompareNormalised(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  if (n > 0) {
    const int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool PlaceNameSet::Open(const std::filesystem::path& path, common::DiagnosticSink* problems) {
  Close();
  path_ = path;
  auto report = [&](int record, common::DiagnosticCode code, std::string text) {
    if (problems) problems->Report({path.string(), record, common::Severity::Error, code, std::move(text)});
  };
  if (!file_.Open(path)) {
    report(0, common::DiagnosticCode::PlaceNamesUnreadable,
           file_.Status() == FileReadStatus::Missing ? "Cannot open the place names " + path.string()
                                                     : "Cannot read the place names " + file_.Reason());
    return false;
  }
  count_ = file_.Size() / kPlaceNameRecordSize;
  if (const size_t rest = file_.Size() % kPlaceNameRecordSize; rest > 0)
    report(static_cast<int>(count_) + 1, common::DiagnosticCode::PlaceNamesPartialRecord,
           "The place names end inside a record; its " + std::to_string(rest) + " bytes are ignored");
  // The first record must be readable, or the set is of no use.
  std::string first;
  if (count_ > 0 && !ReadRaw(0, 1, first)) {
    report(1, common::DiagnosticCode::PlaceNamesUnreadable, "Cannot read the place names " + path.string());
    Close();
    return false;
  }
  return true;
}

void PlaceNameSet::Close() {
  file_.Close();
  count_ = 0;
  cachedIndex_ = SIZE_MAX;
  cached_ = {};
}

bool PlaceNameSet::ReadRaw(size_t first, size_t count, std::string& bytes) const {
  if (!IsOpen() || first > count_ || count > count_ - first) return false;
  bytes.resize(count * kPlaceNameRecordSize);
  return file_.ReadAt(static_cast<uint64_t>(first) * kPlaceNameRecordSize, bytes.data(), bytes.size());
}

const PlaceNameRecord& PlaceNameSet::Record(size_t index) const {
  static const PlaceNameRecord kEmpty;
  if (!IsOpen() || index >= count_) return kEmpty;
  if (index == cachedIndex_) return cached_;
  uint8_t raw[kPlaceNameRecordSize];
  if (!file_.ReadAt(static_cast<uint64_t>(index) * kPlaceNameRecordSize, raw, sizeof raw)) return kEmpty;
  cached_ = DecodePlaceName(raw);
  cachedIndex_ = index;
  return cached_;
}

size_t PlaceNameSet::FindNearest(std::string_view text) const {
  const std::string key = NormalisedPlaceName(text);
  if (!IsOpen() || count_ == 0 || key.empty()) return 0;
  // The first record not below the key. Every name that begins with the key sorts at or
  // after it, and before any name that does not, so this is the first of them when there
  // is one; otherwise it is where the key would be inserted.
  size_t lo = 0, hi = count_;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const std::string name = NormalisedPlaceName(Record(mid).Name);
    if (CompareNormalised(name, key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return std::min(lo, count_ - 1);
}

bool PlaceNameStartsWith(std::string_view name, std::string_view text) {
  return NormalisedPlaceName(name).starts_with(NormalisedPlaceName(text));
}

PlaceNameSubstringSearch::PlaceNameSubstringSearch(const PlaceNameSet& set, std::string_view pattern)
    : set_(set), pattern_(NormalisedPlaceName(pattern)), total_(set.Count()) {
  if (pattern_.empty()) next_ = total_;  // matches nothing: nothing to scan
}

bool PlaceNameSubstringSearch::Step(size_t records) {
  char name[kPlaceNameCapacity];
  while (records > 0 && next_ < total_) {
    const size_t n = std::min({records, kScanBlock, total_ - next_});
    if (!set_.ReadRaw(next_, n, buffer_)) {
      next_ = total_;  // the file cannot be read any further
      break;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer_.data());
    for (size_t i = 0; i < n; ++i) {
      const size_t length = NormaliseRawName(bytes + i * kPlaceNameRecordSize, name);
      if (length >= pattern_.size() && memmem(name, length, pattern_.data(), pattern_.size()) != nullptr)
        matches_.push_back(next_ + i);
    }
    next_ += n;
    records -= n;
  }
  return !Done();
}

std::vector<size_t> FindPlaceNamesContaining(const PlaceNameSet& set, std::string_view pattern,
                                             const std::function<void(size_t scanned, size_t matches)>& progress,
                                             const std::atomic<bool>* stop, bool* stopped) {
  PlaceNameSubstringSearch search(set, pattern);
  if (stopped) *stopped = false;
  while (search.Step(PlaceNameSubstringSearch::kProgressInterval)) {
    if (progress) progress(search.Scanned(), search.Matches().size());
    if (stop && stop->load()) {
      if (stopped) *stopped = true;
      break;
    }
  }
  return search.Matches();
}

std::string SubstringSearchProgressText(size_t index, size_t lastIndex, size_t matches) {
  return "Searching " + geodesy::FormatGrouped(0, static_cast<long double>(index)) + " of " +
         geodesy::FormatGrouped(0, static_cast<long double>(lastIndex)) + " records, found " +
         geodesy::FormatGrouped(0, static_cast<long double>(matches)) + " matches...";
}

std::string SubstringSearchDoneText(size_t matches) { return "Found " + std::to_string(matches) + " matches."; }

std::string PlaceColumnHeading(int column) {
  static const char* kHeadings[kPlaceColumnCount] = {"Name", "Type", "County", "TopoMap", "Elevation", "Lat/Lon"};
  return column >= 0 && column < kPlaceColumnCount ? kHeadings[column] : "?";
}

std::string PlaceColumnText(const PlaceNameRecord& r, int column) {
  switch (column) {
    case 0: return r.Name;
    case 1: return r.Type;
    case 2: return r.County;
    case 3: return r.TopoMap;
    case 4: return r.Elevation;
    case 5: return r.LatLon;
    default: return "?";
  }
}

}  // namespace maplib
