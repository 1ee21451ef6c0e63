/*
 * Writes a changed record to the per-map change log and to the map set's file. When the store
 * gives no map-set name lookup or time source, it uses the known map sets and the local time.
 */
#include "viewer/mapinfo/mapinfostore.h"

#include <ctime>

#include "common/daydate.h"
#include "maplib/mapsettable.h"

namespace viewer {

namespace {
long double LocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  // localtime_r is POSIX. tm counts years from 1900 and months from 0, hence the offsets below.
  localtime_r(&t, &tm);
  common::CivilDateTime c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  c.second = tm.tm_sec;
  return common::EncodeDayDate(c);
}
}  // namespace

std::filesystem::path MapChangeLogFolder(const std::filesystem::path& programDir) {
  // lexically_normal removes the "..", so /opt/app/bin gives /opt/app/LOG.
  return (programDir / ".." / "LOG").lexically_normal();
}

bool SaveRecordToMapSet(MapInfoStore& store, int index, const maplib::MapInfoRecord& r) {
  if (!store.table || index < 0 || static_cast<size_t>(index) >= store.table->Count()) return false;
  // The table entry is replaced before the write, so it holds the new record even when Save fails.
  store.table->At(static_cast<size_t>(index)) = r;
  return store.table->Save(store.mapSetFile);
}

bool RecordMapChange(MapInfoStore& store, int index, const maplib::MapInfoRecord& r, const std::string& change) {
  // Gives LogMapChange a table to read when the store has none.
  static const maplib::MapTable kEmpty;
  const maplib::MapSetNameFunction names = store.mapSetNameOf ? store.mapSetNameOf : [](const std::string& code) {
    return maplib::KnownMapSets().MapSetNameOf(code);
  };
  const long double now = store.now ? store.now() : LocalNow();
  const bool logged = maplib::LogMapChange(store.logFolder, r, change, store.table ? *store.table : kEmpty, names, now);
  // Kept as its own statement so the save is tried even when logging failed, and both results
  // count.
  const bool saved = SaveRecordToMapSet(store, index, r);
  return logged && saved;
}

}  // namespace viewer
