// mi: the detailed map information of every record of a map-information file.
#include <iostream>

#include "common/diagnostics.h"
#include "common/text1252.h"
#include "maplib/mapinfotext.h"
#include "maplib/mapsettable.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {}, {});
  if (args.Positional().size() != 1) throw tool::UsageError("one map-information file is needed");
  const std::filesystem::path path = args.Positional()[0];
  maplib::MapTable table;
  const maplib::MapSetTable& mapSets = maplib::KnownMapSets();
  common::CollectingDiagnosticSink problems;
  // The map-set matcher is passed in so the loader can recognise set codes from file base names,
  // and problems are collected instead of stopping the load.
  const bool read = table.Load(
      path, false, [&](const std::string& base) { return mapSets.MatchMapSetCode(base); }, &problems);
  // Records that cannot be real are named and left out; the others are still described.
  for (const common::Diagnostic& d : problems.reported)
    std::cerr << "cartavo-tool mi: " << common::Utf8From1252(d.text) << "\n";
  if (!read) {
    if (problems.reported.empty()) std::cerr << "cartavo-tool mi: cannot read " << path.string() << "\n";
    return 1;
  }
  // nameOf lets MapInfoText turn a map-set code into its name.
  auto nameOf = [&](const std::string& code) { return mapSets.MapSetNameOf(code); };
  for (size_t i = 0; i < table.Count(); ++i) {
    // Each record is headed "Index: i", counting from 0; the carriage returns of the CRLF lines
    // are removed so that only "\n" line ends are printed, with a blank line between records.
    std::string text = "Index: " + std::to_string(i) + "\r\n" + maplib::MapInfoText(table[i], table, nameOf);
    std::string lines;
    for (char c : text)
      if (c != '\r') lines += c;
    std::cout << common::Utf8From1252(lines) << "\n\n";
  }
  // The exit status is 1 when the load reported problems, even though the remaining records were
  // printed.
  return problems.reported.empty() ? 0 : 1;
}

const tool::Registrar kRegistrar{{"mi", "FILE", "the detailed map information of each record of a .MI file", Run}};

}  // namespace
