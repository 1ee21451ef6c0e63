#pragma once
// The small demo map set that the tests read: made once by cartavo-mkdemo --small into a
// folder of the build tree and shared by every case (ctest runs each case as its own
// process, so the folder is guarded by a lock and remade only when the maker is newer).
#include <filesystem>
#include <string>
#include <vector>

#include "maplib/maptable.h"
#include "maplib/placenames.h"

namespace mkdemotest {

struct DemoSet {
  std::string code;
  maplib::MapTable table;
  std::vector<maplib::PlaceNameRecord> names;
};

struct Demo {
  std::filesystem::path dir;
  std::string makerOutput;
  DemoSet tn, ut;
  const DemoSet& Set(const std::string& code) const { return code == "TN" ? tn : ut; }
};

// Makes (or reuses) the demo and loads both map tables and place-name files.
const Demo& TheDemo();

// Runs the maker; its exit code and output.
int RunMaker(const std::vector<std::string>& args, std::string& output);

// The map file of a record: DIR/MAPDATA/<Filename>.CVM or .CV3.
std::filesystem::path MapFileOf(const Demo& demo, const maplib::MapInfoRecord& r);

}  // namespace mkdemotest
