#pragma once
// The Public Land Survey data of a map set: the township data file "<state>.plx" in the
// map set's DB folder, its index "<state>.pln" (one 76-byte entry per non-empty record)
// and meridian list "<state>.ml" beside it, and the lookups the viewer makes with them.
//
// One LandSurvey per program, opened for the current map set and closed when the map
// set changes. The data file stays open and is read a record at a time; the last
// township read is kept, since the cursor mostly moves within one township.
//
// The index is rebuilt when it or the meridian list is missing or older than the data
// file, or when it does not fit the data file: its size is not one entry for each record
// in use (the in-use flags are read from the data file, a byte a record; empty records
// have no entry), or its record numbers are not increasing numbers of records in use.
// An index that cannot be written is used from memory.
//
// Log lines (each a Diagnostic with its file) go to the sink given; none without one.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "geodesy/landsurvey.h"
#include "maplib/readfile.h"

namespace maplib {

class LandSurvey {
 public:
  explicit LandSurvey(common::DiagnosticSink* log = nullptr) : log_(log) {}
  LandSurvey(const LandSurvey&) = delete;
  LandSurvey& operator=(const LandSurvey&) = delete;

  // The sink for the log lines; null for none.
  void SetLog(common::DiagnosticSink* log) { log_ = log; }
  // False: an index that must be rebuilt is kept in memory only (for runs that must
  // leave the disc as they found it).
  void SetIndexWrites(bool on) { indexWrites_ = on; }

  // (Re)initialises from the data file named (its extension is made ".plx"), building
  // the index when needed. False, with the reason in Status(), when the data file is
  // missing, no regular file or holds no whole record.
  bool Open(const std::filesystem::path& dataFile);
  void Close();

  bool Active() const { return active_; }
  // "PLS system is un-initialized - 0" before any open; then what the last open gave.
  const std::string& Status() const { return status_; }
  // "Salt Lake; PM26\t..." while active, else empty.
  std::string MeridianList() const { return active_ ? meridianList_ : std::string(); }
  // The townships of the index, in file order.
  const std::vector<geodesy::PlsIndexEntry>& Index() const { return index_; }

  // The seven texts of a position (degrees east, north; NAD27), all empty when no
  // township holds it or when not active.
  geodesy::PlsTexts Lookup(long double lon, long double lat);
  // One form's text: "Please check PLS configuration." for a form outside 0 .. 6,
  // "Error computing PLS..." when the lookup fails, empty when no township holds it.
  std::string Text(const geodesy::LatLon& position, int form);
  // The position of a section (geodesy::PlsSectionPositionIn) of the first township of
  // the index with that id; nothing when none has it, or when not active.
  std::optional<geodesy::LatLon> SectionPosition(const geodesy::PlsTownshipId& id, int section);

  static std::string Warning() { return geodesy::PlsWarningText(); }

 private:
  void Log(common::Severity severity, common::DiagnosticCode code, const std::string& file, const std::string& text);
  // Reads record `number` and decodes it; false when it cannot be read.
  bool ReadTownship(uint32_t number, geodesy::PlsTownship& out) const;
  // The texts of a position (all empty when no township holds it); false when a record
  // cannot be read.
  bool Search(long double lon, long double lat, geodesy::PlsTexts& out);
  // Whether each record of the data file is in use (unreadable ones are not).
  std::vector<bool> RecordsInUse() const;
  bool LoadIndex(const std::filesystem::path& indexFile, const std::filesystem::path& listFile,
                 const std::vector<bool>& inUse);
  void RebuildIndex(const std::filesystem::path& indexFile, const std::filesystem::path& listFile);

  common::DiagnosticSink* log_ = nullptr;
  RegularFile data_;
  std::string dataName_;
  uint64_t recordCount_ = 0;
  std::vector<geodesy::PlsIndexEntry> index_;
  std::optional<geodesy::PlsTownship> cached_;  // the last township read
  uint32_t cachedNumber_ = 0;
  std::string status_ = "PLS system is un-initialized - 0";
  std::string meridianList_;
  bool active_ = false;
  bool indexWrites_ = true;
};

// Writes a data file: record n is townships[n], scrambled with its position. A township
// with inUse false is written as an empty record. False, with `error` saying why, when
// the file cannot be written (it is then as it was).
bool WriteLandSurveyFile(const std::filesystem::path& file, const std::vector<geodesy::PlsTownship>& townships,
                         std::string& error);

}  // namespace maplib
