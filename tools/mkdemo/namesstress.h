#pragma once
// A national-size place-name file for measuring the place-name search: names made from
// the gazetteer's real town names and common name words, spread over the feature classes
// in about the proportions of a national gazetteer, each near a real town.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "maplib/placenames.h"
#include "tools/mkdemo/world.h"

namespace mkdemo {

// `count` records (unsorted; the file writer sorts them), the same for the same seed and
// towns. Without towns the names are made from the word lists alone, placed in the
// conterminous states.
std::vector<maplib::PlaceNameRecord> MakeStressPlaceNames(const Gazetteer& gazetteer, size_t count, uint64_t seed);

// Writes `count` such records as DIR/USNAMES.PNF from the gazetteer in `dataDir`, saying
// how long it took; the exit status of the demo maker.
int WriteStressPlaceNames(const std::filesystem::path& dir, const std::string& dataDir, size_t count, uint64_t seed);

}  // namespace mkdemo
