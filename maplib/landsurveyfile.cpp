/*
 * Opens a township data file, checks that its index and meridian list fit it, and answers position
 * and section lookups from the index and the data file. Open resets everything through Close,
 * sizes the file in whole records, and then either loads the index with LoadIndex or rebuilds it
 * with RebuildIndex, logging each reason for a rebuild. Search, Lookup, Text and SectionPosition
 * need an active open. Each of them walks index_ in file order and reads records through
 * ReadTownship. Search keeps the last decoded township in cached_ and cachedNumber_.
 * WriteLandSurveyFile does the reverse of ReadTownship: it encodes each township and then
 * scrambles it with its record number.
 */
#include "maplib/landsurveyfile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "common/binary.h"
#include "common/numtext.h"
#include "maplib/mapinfotext.h"
#include "maplib/safewrite.h"

namespace fs = std::filesystem;

namespace maplib {
namespace {

using common::DiagnosticCode;
using common::Severity;
using geodesy::kPlsIndexEntrySize;
using geodesy::kPlsRecordSize;

// One list item, such as "Salt Lake; PM26\t", ends with a tab so that items can be concatenated.
std::string MeridianItem(int32_t code) { return geodesy::PlsMeridianName(code) + "; PM" + std::to_string(code) + "\t"; }

// True when `file` exists and was last written before `than`.
bool Older(const fs::path& file, const fs::file_time_type& than) {
  // A file whose time cannot be read does not count as older. On error, last_write_time returns
  // file_time_type::min(), and nothing is earlier than that.
  std::error_code ec;
  const auto t = fs::last_write_time(file, ec);
  return !ec && t < than;
}

}  // namespace

// Does nothing without a sink, so the callers build their messages without checking log_.
void LandSurvey::Log(Severity severity, DiagnosticCode code, const std::string& file, const std::string& text) {
  if (!log_) return;
  common::Diagnostic d;
  d.file = file;
  d.severity = severity;
  d.code = code;
  d.text = text;
  log_->Report(d);
}

void LandSurvey::Close() {
  data_.Close();
  recordCount_ = 0;
  index_.clear();
  cached_.reset();
  meridianList_.clear();
  active_ = false;
}

bool LandSurvey::ReadTownship(uint32_t number, geodesy::PlsTownship& out) const {
  // Records past recordCount_ include those cut off by RebuildIndex after a read failure.
  if (number >= recordCount_) return false;
  std::vector<uint8_t> record(kPlsRecordSize);
  if (!data_.ReadAt(static_cast<uint64_t>(number) * kPlsRecordSize, record.data(), record.size())) return false;
  // Unscrambles with the record's own number, so a record read at the wrong offset decodes as
  // garbage rather than as another township.
  geodesy::PlsScramble(record.data(), number);
  out = geodesy::DecodePlsTownship(record.data());
  return true;
}

bool LandSurvey::Open(const fs::path& dataFile) {
  const auto start = std::chrono::steady_clock::now();
  fs::path file = dataFile;
  // Whatever extension the caller passes, only the ".plx" file is opened.
  file.replace_extension(".plx");
  // Clears the cache, index and meridian list of any previous map set before anything can fail.
  Close();
  dataName_ = file.string();
  if (!data_.Open(file)) {
    status_ = "PLS data file " + dataName_ + " is unavailable.";
    Log(Severity::Error, DiagnosticCode::LandSurveyUnavailable, dataName_,
        data_.Status() == FileReadStatus::Missing ? status_ : status_ + " (" + data_.Problem() + ")");
    return false;
  }
  // Integer division drops a trailing partial record, and the next line warns about the bytes it
  // leaves out.
  recordCount_ = data_.Size() / kPlsRecordSize;
  if (const uint64_t rest = data_.Size() % kPlsRecordSize; rest != 0)
    Log(Severity::Warning, DiagnosticCode::LandSurveyDataDamaged, dataName_,
        "PLS data file " + dataName_ + " ends inside a record; its last " + std::to_string(rest) +
            " bytes are ignored.");
  if (recordCount_ == 0) {
    status_ = "PLS data file " + dataName_ + " holds no township record.";
    Log(Severity::Error, DiagnosticCode::LandSurveyUnavailable, dataName_, status_);
    data_.Close();
    return false;
  }
  // Set before the index is built, so an open with no records in use is still active but finds
  // nothing.
  active_ = true;

  fs::path indexFile = file, listFile = file;
  indexFile.replace_extension(".pln");
  listFile.replace_extension(".ml");
  std::error_code ec;
  // If this fails, dataTime is file_time_type::min(), so Older reports nothing as stale.
  const auto dataTime = fs::last_write_time(file, ec);
  bool rebuild = false;
  // Each reason is logged on its own, so a missing index and a missing list give two notes but
  // only one rebuild.
  auto force = [&](const std::string& reason) {
    rebuild = true;
    Log(Severity::Note, DiagnosticCode::LandSurveyIndexRebuilt, indexFile.string(), reason);
  };
  // exists() with an error code returns false on error, so an unreadable folder counts as missing
  // files.
  const bool hasIndex = fs::exists(indexFile, ec), hasList = fs::exists(listFile, ec);
  if (!hasIndex) force(" NDX file " + indexFile.string() + " not found, NDX rebuild forced.");
  if (!hasList) force(" Meridian file " + listFile.string() + " not found, NDX rebuild forced.");
  if (hasIndex && Older(indexFile, dataTime)) force(" NDX file older than PLS file, NDX rebuild forced.");
  if (hasList && Older(listFile, dataTime)) force(" Meridian list file older than PLS file, NDX rebuild forced.");
  if (hasIndex) {
    // One entry for each record in use: empty records have none, so the index is compared
    // with the count of records in use, not with the count of records.
    const std::vector<bool> inUse = RecordsInUse();
    const auto entries = static_cast<uint64_t>(std::count(inUse.begin(), inUse.end(), true));
    const uint64_t size = fs::file_size(indexFile, ec);
    if (ec || size != entries * kPlsIndexEntrySize) force(" NDX file size incorrect, NDX rebuild forced.");
    // Reads the index only when no reason to rebuild has been found yet; a damaged index turns
    // into one more reason.
    if (!rebuild) {
      Log(Severity::Note, DiagnosticCode::LandSurveyLoaded, indexFile.string(),
          "Using index file " + indexFile.string());
      if (!LoadIndex(indexFile, listFile, inUse)) force(" NDX file damaged, NDX rebuild forced.");
    }
  }
  if (rebuild) RebuildIndex(indexFile, listFile);

  // Only finite version dates count; with no date in the index, newest stays 0.
  double newest = 0;
  for (const geodesy::PlsIndexEntry& e : index_)
    if (std::isfinite(e.box.versionDate) && e.box.versionDate > newest) newest = e.box.versionDate;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string version = "; Ver " + DateTimeText(newest);
  Log(Severity::Note, DiagnosticCode::LandSurveyLoaded, dataName_,
      std::to_string(index_.size()) + " townships, loaded in " + common::FixedText(seconds, 3) + " seconds from " +
          dataName_ + version);
  status_ =
      "PLS system is initialized with " + std::to_string(index_.size()) + " townships, using " + dataName_ + version;
  return true;
}

std::vector<bool> LandSurvey::RecordsInUse() const {
  // Every entry starts as false, so a record whose first byte cannot be read stays not in use.
  std::vector<bool> inUse(recordCount_);
  for (uint64_t n = 0; n < recordCount_; ++n) {
    uint8_t flag = 0;
    // A record that cannot be read counts as empty; an index naming it is rebuilt.
    if (data_.ReadAt(n * kPlsRecordSize, &flag, 1))
      inUse[n] = (flag ^ geodesy::PlsScrambleKey(static_cast<uint32_t>(n))) != 0;
  }
  return inUse;
}

bool LandSurvey::LoadIndex(const fs::path& indexFile, const fs::path& listFile, const std::vector<bool>& inUse) {
  index_.clear();
  meridianList_.clear();
  // The size limit is one entry per record. Open has already required the exact size for the
  // records in use, which is never more than this.
  const FileBytes bytes = ReadRegularFile(indexFile, recordCount_ * kPlsIndexEntrySize);
  // Reads at most the first MiB of the list; only its first line is used.
  const FileBytes list = ReadRegularFile(listFile, 1 << 20, OverLimit::ReadFirstPart);
  if (!bytes.ok() || !list.ok() || bytes.bytes.size() % kPlsIndexEntrySize != 0) return false;
  // Entries name records in use, in increasing order; anything else is an index of some
  // other file, or a damaged one.
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.bytes.data());
  for (size_t at = 0; at < bytes.bytes.size(); at += kPlsIndexEntrySize) {
    const geodesy::PlsIndexEntry e = geodesy::DecodePlsIndexEntry(p + at);
    if (e.recordNumber >= recordCount_ || !inUse[e.recordNumber] ||
        (!index_.empty() && e.recordNumber <= index_.back().recordNumber)) {
      // Leaves no partial index behind, so the rebuild that follows starts from empty.
      index_.clear();
      return false;
    }
    index_.push_back(e);
  }
  meridianList_ = list.bytes.substr(0, list.bytes.find_first_of("\r\n"));
  return true;
}

void LandSurvey::RebuildIndex(const fs::path& indexFile, const fs::path& listFile) {
  Log(Severity::Note, DiagnosticCode::LandSurveyIndexRebuilt, indexFile.string(),
      "Generating (new) index file " + indexFile.string());
  index_.clear();
  meridianList_.clear();
  std::string entries;
  std::vector<uint8_t> record(kPlsRecordSize);
  int32_t lastStored = 0;
  for (uint64_t n = 0; n < recordCount_; ++n) {
    const auto number = static_cast<uint32_t>(n);
    if (!data_.ReadAt(n * kPlsRecordSize, record.data(), record.size())) {
      Log(Severity::Warning, DiagnosticCode::LandSurveyDataDamaged, dataName_,
          "PLS data file " + dataName_ + " cannot be read from record " + std::to_string(n) +
              " on; the records before it are used.");
      // Shrinks recordCount_ so that later lookups never reach the unreadable part.
      recordCount_ = n;
      break;
    }
    geodesy::PlsScramble(record.data(), number);
    lastStored = common::ReadI32LE(record.data() + 128);
    // Empty records get no entry, which keeps the index size equal to the in-use count that Open
    // checks.
    if (!geodesy::PlsRecordInUse(record.data())) continue;
    uint8_t entry[kPlsIndexEntrySize];
    geodesy::EncodePlsIndexEntry(record.data(), number, entry);
    entries.append(reinterpret_cast<const char*>(entry), sizeof entry);
    const geodesy::PlsIndexEntry e = geodesy::DecodePlsIndexEntry(entry);
    index_.push_back(e);
    const std::string item = MeridianItem(e.id.meridian);
    // Adds each non-zero meridian once, in order of first appearance; a substring search on the
    // whole item is enough to find it.
    if (e.id.meridian != 0 && meridianList_.find(item) == std::string::npos) meridianList_ += item;
  }

  // Written beside the data file with its date, so that the next open uses them; where
  // that is not possible (a read-only folder or disc) they serve from memory.
  if (!indexWrites_) return;  // a run that writes nothing but its output
  std::string error;
  const bool written =
      WriteFileSafely(indexFile, entries, &error) && WriteFileSafely(listFile, meridianList_ + "\r\n", &error);
  if (!written) {
    Log(Severity::Warning, DiagnosticCode::LandSurveyIndexUnwritable, indexFile.string(),
        "Index file " + indexFile.string() + " cannot be written (" + error + "); the index is kept in memory.");
    return;
  }
  std::error_code ec;
  // Gives both files the data file's time, so the next Open does not find them older and rebuild
  // again. A failure here is ignored.
  const auto dataTime = fs::last_write_time(dataName_, ec);
  if (!ec) {
    fs::last_write_time(indexFile, dataTime, ec);
    fs::last_write_time(listFile, dataTime, ec);
  }
  Log(Severity::Note, DiagnosticCode::LandSurveyIndexRebuilt, indexFile.string(),
      "Index file " + indexFile.string() + " written with " + std::to_string(lastStored) + " records.");
}

bool LandSurvey::Search(long double lon, long double lat, geodesy::PlsTexts& out) {
  out = {};
  if (!active_) return true;
  for (const geodesy::PlsIndexEntry& e : index_) {
    if (!e.box.Holds(lon, lat)) continue;
    // Most lookups stay within one township, so a repeated record number skips the read and the
    // decode.
    if (!cached_ || cachedNumber_ != e.recordNumber) {
      // Cleared first, so a failed read leaves no township cached under the old number.
      cached_.reset();
      geodesy::PlsTownship t;
      if (!ReadTownship(e.recordNumber, t)) return false;
      cached_ = std::move(t);
      cachedNumber_ = e.recordNumber;
    }
    // Boxes may overlap; when the township has no cell for the point, the search goes on to the
    // next entry.
    if (const auto cell = geodesy::FindPlsCell(*cached_, lon, lat)) {
      out = geodesy::PlsDescriptions(*cached_, *cell, lon, lat);
      return true;
    }
  }
  return true;
}

geodesy::PlsTexts LandSurvey::Lookup(long double lon, long double lat) {
  geodesy::PlsTexts texts;
  try {
    // Any std::exception from decoding is swallowed and gives empty texts, just like a failed
    // read.
    if (Search(lon, lat, texts)) return texts;
  } catch (const std::exception&) {
  }
  return {};
}

std::string LandSurvey::Text(const geodesy::LatLon& position, int form) {
  // A form outside 0 .. kPlsFormCount-1 is rejected before any lookup.
  if (form < 0 || form >= geodesy::kPlsFormCount) return "Please check PLS configuration.";
  try {
    geodesy::PlsTexts texts;
    if (Search(position.X, position.Y, texts)) return texts[static_cast<size_t>(form)];
  } catch (const std::exception&) {
  }
  return "Error computing PLS...";
}

std::optional<geodesy::LatLon> LandSurvey::SectionPosition(const geodesy::PlsTownshipId& id, int section) {
  if (!active_) return std::nullopt;
  for (const geodesy::PlsIndexEntry& e : index_) {
    if (!(e.id == id)) continue;
    geodesy::PlsTownship t;
    // Only the first entry with the id is tried; a failed read ends the search and does not try
    // later duplicates.
    if (!ReadTownship(e.recordNumber, t)) return std::nullopt;
    return geodesy::PlsSectionPositionIn(t, section);
  }
  return std::nullopt;
}

bool WriteLandSurveyFile(const fs::path& file, const std::vector<geodesy::PlsTownship>& townships, std::string& error) {
  std::string bytes(townships.size() * kPlsRecordSize, '\0');
  for (size_t n = 0; n < townships.size(); ++n) {
    auto* record = reinterpret_cast<uint8_t*>(bytes.data()) + n * kPlsRecordSize;
    geodesy::EncodePlsTownship(townships[n], record);
    // ReadTownship applies the same PlsScramble with the same number before decoding, so each
    // record is tied to its position.
    geodesy::PlsScramble(record, static_cast<uint32_t>(n));
  }
  return WriteFileSafely(file, bytes, &error);
}

}  // namespace maplib
