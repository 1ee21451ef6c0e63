#pragma once
// The map-information editor without its window: the text of every box, what typing
// does to the current record, and which changes are recorded when a box is left.
#include <optional>
#include <string>
#include <vector>

#include "maplib/mapinfo.h"
#include "viewer/mapinfo/mapinfostore.h"

namespace viewer {

// The record's fields in the editor's order.
enum class MapInfoField {
  Ack,
  MapSetCodeField,
  DiskNumbers,
  XDiskNumbers,
  Filename,
  MapName,
  Keywords,
  Width,
  Height,
  GenDate,
  NorthLat,
  SouthLat,
  WestLon,
  EastLon,
  WUTM,
  NUTM,
  EUTM,
  SUTM,
  UTMZone,
  UTMScale,
  LonAtUTMOrigin,
  LatAtUTMOrigin,
  FalseEasting,
  FalseNorthing,
  UTMOriginX,
  UTMOriginY,
  UTMScaleX,
  UTMScaleY,
  EllipsoidName,
  SemiMajorAxis,
  DenFlatRatio,
};

enum class MapInfoFieldKind { Text, Hex8, Hex32, Integer, Float, Date };

struct MapInfoFieldInfo {
  MapInfoField field;
  const char* name;  // the record's field name; the box is "ed" + name
  MapInfoFieldKind kind;
  size_t capacity;       // text fields
  const char* logLabel;  // the change log's label; null: changes are not recorded on leaving
};

const std::vector<MapInfoFieldInfo>& MapInfoFields();
const MapInfoFieldInfo& InfoOf(MapInfoField f);

class MapInfoEditModel {
 public:
  // `current` is the application's current record (typing changes it at once) and
  // `index` its entry in the store's table.
  MapInfoEditModel(maplib::MapInfoRecord& current, int index, MapInfoStore store);

  // Starts over on the record as it is now (the editor is opened again).
  void Reset(int index);

  // The box's text: "$" + 2 or 4 hex digits for the disk masks, 12 decimals in a field
  // of 20 for floating-point values, the date as "M/D/YYYY", plain text otherwise.
  std::string Text(MapInfoField f) const;
  // Typing: text fields are cut to their capacity; numbers that do not parse (or do not
  // fit) keep the old value. The date box is set through SetDate.
  void SetText(MapInfoField f, const std::string& text);
  // The date picker; the time of day of GenDate is kept.
  void SetDate(int year, int month, int day);
  void DateOf(int& year, int& month, int& day) const;

  // Leaving a box: when the field is one of the recorded ones and its value differs
  // from the last recorded (or opened) state, the change is logged and saved. Returns
  // the change text when something was recorded; the window then refills its boxes.
  std::optional<std::string> Leave(MapInfoField f);

  // The two buttons; each returns the recorded change text, or nothing when the record
  // stayed as it was ("Append MapType to Name" on a name that has its tag already).
  std::optional<std::string> AppendMapType();
  std::string RecalcExtents();

  // True when the last recording reached both the log and the file.
  bool LastRecordOk() const { return lastOk_; }
  const maplib::MapInfoRecord& Record() const { return current_; }
  int Index() const { return index_; }
  MapInfoStore& Store() { return store_; }

  // The change text for a field's current value ("DiskNumbers: 0003").
  std::string ChangeText(MapInfoField f) const;

 private:
  void Record(const std::string& change);

  maplib::MapInfoRecord& current_;
  int index_;
  MapInfoStore store_;
  maplib::MapInfoRecord recorded_;  // the state that the log and the file last saw
  bool lastOk_ = true;
};

}  // namespace viewer
