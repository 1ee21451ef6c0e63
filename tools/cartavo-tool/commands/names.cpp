// names: the places of a place-name file whose names begin with (or contain) a text.
#include <iostream>
#include <stdexcept>

#include "common/text1252.h"
#include "geodesy/coordparse.h"
#include "maplib/placenamesearch.h"
#include "toolkit.h"

namespace {

// The position is decoded from the record's packed D M S field, and "?" is printed when it does
// not read; the fields are tab-separated.
void PrintPlace(const maplib::PlaceNameRecord& r) {
  geodesy::LatLon ll{};
  const std::string position = geodesy::ParsePackedDMS(r.LatLon, ll) ? tool::LatLonText(ll) : "?";
  std::cout << common::Utf8From1252(r.Name) << '\t' << common::Utf8From1252(r.Type) << '\t'
            << common::Utf8From1252(r.County) << '\t' << position << '\n';
}

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"pnf"}, {"substring"});
  const auto pnf = args.Value("pnf");
  if (!pnf) throw tool::UsageError("--pnf FILE is required");
  if (args.Positional().size() != 1) throw tool::UsageError("one TEXT to look for");
  tool::RequireReadableFile(*pnf);
  maplib::PlaceNameSet set;
  common::CollectingDiagnosticSink problems;
  // When opening fails, the error is the first reported problem, or "cannot read" if none was
  // reported; after a successful open, any warnings are printed and the search goes ahead.
  if (!set.Open(*pnf, &problems))
    throw std::runtime_error(problems.reported.empty() ? "cannot read " + *pnf
                                                       : common::Utf8From1252(problems.reported[0].text));
  for (const auto& d : problems.reported) std::cerr << "cartavo-tool names: " << common::Utf8From1252(d.text) << "\n";

  // The search text is converted from UTF-8 to code page 1252 so it compares with the record
  // names.
  const std::string text = common::Cp1252FromUtf8(args.Positional()[0]);
  size_t found = 0;
  if (args.Flag("substring")) {
    for (size_t i : maplib::FindPlaceNamesContaining(set, text)) {
      PrintPlace(set.Record(i));
      ++found;
    }
  } else if (!maplib::NormalisedPlaceName(text).empty()) {
    // The scan begins at FindNearest's index and stops at the first record whose name does not
    // start with the text, so only a single run of matches starting there is printed.
    for (size_t i = set.FindNearest(text); i < set.Count(); ++i) {
      const auto& r = set.Record(i);
      if (!maplib::PlaceNameStartsWith(r.Name, text)) break;
      PrintPlace(r);
      ++found;
    }
  }
  // The exit status is 1 when no place matched.
  return found > 0 ? 0 : 1;
}

const tool::Registrar kRegistrar{
    {"names", "--pnf FILE [--substring] TEXT",
     "places whose names begin with TEXT (--substring: contain it), blanks, '-', '_' and case not counted -> "
     "name, type, county, lat lon (\"?\" when the position does not read); exit status 1 when none",
     Run}};

}  // namespace
