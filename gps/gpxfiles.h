#pragma once
// The coordinate list as GPX 1.1, the format other GPS programs and receivers that show
// up as USB storage read and write. Waypoints are <wpt>; a run of lines joined by line
// states (3 begins, 2 goes on) is a <rte>. Per point: <name> the name, <cmt> the
// description, <desc> the note without its attribute words, which become <ele>
// (metres), <time> (the receiver's clock, written as UTC) and <sym> (the icon number).
// Reading takes <wpt>, <rte> and each <trkseg> of <trk> the same way round; a <desc> that
// only repeats the <cmt> is no note, and points without a usable position are skipped.
#include <filesystem>
#include <string>

#include "gps/coordinatelist.h"

namespace gps {

// The GPX text of the lines; lines whose position cannot be read are left out.
std::string GpxOfList(const CoordinateList& lines, const ListSettings& settings = {});
bool WriteListToGpx(const std::filesystem::path& file, const CoordinateList& lines, const ListSettings& settings,
                    std::string& error);

// Appends the points of a GPX text to `out`. False with the reason for a text that is
// no GPX (what was read before the fault stays).
bool ListOfGpx(const std::string& text, CoordinateList& out, const ListSettings& settings, std::string& error);
bool ReadGpxToList(const std::filesystem::path& file, CoordinateList& out, const ListSettings& settings,
                   std::string& error);

}  // namespace gps
