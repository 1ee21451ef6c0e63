#pragma once
// Texts built from a map-information record (the detailed map information and the
// first lines of the editor's change log) and the editor's record operations.
#include <filesystem>
#include <functional>
#include <string>

#include "maplib/mapinfo.h"
#include "maplib/maptable.h"

namespace maplib {

using MapSetNameFunction = std::function<std::string(const std::string& code)>;

// Date and time as the system shows them, "12/31/1999 12:00:00 PM" (no time part when
// the fraction is 0).
std::string DateTimeText(long double dayDate);

// The lines of the detailed map information, joined with "\r\n".
std::string MapInfoText(const MapInfoRecord& r, const MapTable& table, const MapSetNameFunction& mapSetNameOf);

// Inserts " 250K", " 100K" or " 63K" (map types 2, 3, 4) before the first ";" of the
// name unless the name holds that text already or starts with ";". True when changed.
bool AppendMapTypeToName(MapInfoRecord& r);

// WUTM/NUTM from the north-west neatline corner and EUTM/SUTM from the south-east one,
// projected (NAD27) in the record's own zone.
void RecalcImageExtents(MapInfoRecord& r);

// The editor's change log, folder + Filename + ".LOG": created with the record's
// initial values when it does not exist yet, then one line per change. False when the
// log cannot be written.
bool LogMapChange(const std::filesystem::path& logFolder, const MapInfoRecord& r, const std::string& change,
                  const MapTable& table, const MapSetNameFunction& mapSetNameOf, long double now);

}  // namespace maplib
