#pragma once
// The factory maintenance commands that recalibrate the current map's record. The
// caller asks the confirmation (kFactoryConfirmText, kReprojectConfirmText) through
// its UserInterface, passes the image pixel under the cursor, and reloads the map
// afterwards; these functions change the record, log and save it.
#include <string>

#include "maplib/mapinfo.h"
#include "viewer/mapinfo/mapinfostore.h"

namespace viewer {

inline constexpr const char* kFactoryConfirmText = "This is a FACTORY FUNCTION! Are you sure?";
inline constexpr const char* kReprojectConfirmText = "REPROJECT! This is a FACTORY FUNCTION! Are you sure?";

// --- The arithmetic, on a record alone ---

// Shifts UTMOriginX/UTMOriginY so that the lower-right neatline corner (EUTM, SUTM)
// lies at image pixel (x, y): UTMOriginX = EUTM - x * UTMScaleX, likewise for Y. The
// scales stay, so every other pixel moves by the same offset.
void MoveLRCornerTo(maplib::MapInfoRecord& r, long double x, long double y);

// The neatline corners, read as NAD83, re-expressed in NAD27 (the maps' datum): the
// north-west corner (NorthLat, WestLon) and the south-east corner (SouthLat, EastLon)
// each go through the datum shift, then WUTM/NUTM/EUTM/SUTM are projected again from
// them in the record's zone. Then, as with MoveLRCornerTo, the origin moves so that the
// new lower-right corner lies at image pixel (x, y) — the cursor, which the operator
// puts on the corner as printed on the scan. This is the origin shifted by the offset
// of the new corner from the cursor's old position.
void ReprojectCornersNAD83ToNAD27(maplib::MapInfoRecord& r, long double x, long double y);

// Replaces the first ";" of the name with " *;" unless the name holds a "*" already
// (or has no ";"); the result is cut to the name's capacity. True when changed.
bool MarkReprojectedName(std::string& mapName);

// --- The commands: the current record at `index` of the store's table ---

// "Fix UTM Map Corners": the image extents recomputed from the neatline, written into
// the table and the map set's file without a log line. False when the save fails.
bool FixUTMMapCorners(MapInfoStore& store, int index, maplib::MapInfoRecord& current);

// "Move LR Corner (FACTORY)": MoveLRCornerTo, then the two "ALT-F12  UTMOriginX: " and
// "ALT-F12  UTMOriginY: " log lines with the new values; the file is rewritten.
bool MoveLRCorner(MapInfoStore& store, int index, maplib::MapInfoRecord& current, long double x, long double y);

// "Reproject NAD83 to NAD27": ReprojectCornersNAD83ToNAD27 and MarkReprojectedName,
// then the two "F12 REPROJECTED TO NAD83! UTMOriginX: " / "...UTMOriginY: " log lines;
// the file is rewritten.
bool ReprojectNAD83ToNAD27(MapInfoStore& store, int index, maplib::MapInfoRecord& current, long double x,
                           long double y);

// A logged floating-point value: 12 decimals, no padding ("447123.450000000000").
std::string LoggedFloatText(long double v);

}  // namespace viewer
