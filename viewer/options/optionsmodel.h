#pragma once
// What the options dialog shows and keeps, without its window: the radio items that
// write the cursor's position the way each choice would, which of its groups can be
// used, the spike's text, and the keys it reads when made and on Cancel and writes
// whenever it is hidden.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "geodesy/coordformat.h"
#include "geodesy/coordparse.h"
#include "maplib/inifile.h"
#include "maplib/vieweroptions.h"
#include "viewer/mapwindow/readout.h"

namespace viewer {

// The texts of the radio items, each with the sample position written that way.
struct OptionSamples {
  std::array<std::string, 2> hemisphere;   // letters, signs
  std::array<std::string, 2> letterPlace;  // letter before, after
  std::array<std::string, 2> order;        // latitude first, longitude first
  std::array<std::string, geodesy::kCoordinateFormatCount> styles;
};

struct OptionGroupsEnabled {
  bool hemisphere = true, letterPlace = true, order = true;
  bool operator==(const OptionGroupsEnabled&) const = default;
};

class OptionsModel {
 public:
  // Reads the dialog's keys into `options`.
  OptionsModel(maplib::ViewerOptions& options, maplib::IniFile& ini);

  // The three flag groups (item 0 or 1, as the dialog lists them).
  void ChooseHemisphere(int item);   // 0 letters, 1 signs
  void ChooseLetterPlace(int item);  // 0 before, 1 after
  void ChooseOrder(int item);        // 0 latitude first, 1 longitude first

  // For the position `at` and the cursor readout's style (options.PositionFormat). The
  // flag groups write it in that style, a grid style counting as decimal degrees.
  OptionSamples Samples(const ReadoutPosition& at) const;
  // The flag groups serve the geographic styles only; the letter place needs letters.
  OptionGroupsEnabled Enabled() const;
  // The spike as its edit shows it: in the readout's style, UTM for the grid styles, in
  // the form the coordinate parser reads back.
  std::string SpikeText(const geodesy::LatLon& spike) const;
  // The edit's text as a position; nothing when the parser does not take it.
  static std::optional<geodesy::LatLon> ParseSpike(std::string_view text, geodesy::ParserState& parser);

  // Cancel: the dialog's keys as stored, undoing its changes since it was last hidden
  // (the readout's style and the spike box's unit stay as chosen).
  void Cancel();
  // Hidden (OK, Cancel or closed): the dialog's keys into the configuration.
  void Hidden();

 private:
  maplib::ViewerOptions& options_;
  maplib::IniFile& ini_;
};

}  // namespace viewer
