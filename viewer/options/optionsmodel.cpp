/*
 * Keeps the options dialog's logic apart from its widgets. It writes the three display flags into
 * the shared ViewerOptions, builds each sample text by formatting the cursor's position with one
 * flag flipped on a copy of the display settings, says which flag groups apply to the current
 * style, and moves the dialog's keys between the options and the configuration: read when made and
 * on Cancel, written when hidden.
 */
#include "viewer/options/optionsmodel.h"

#include <algorithm>

namespace viewer {

namespace {
// Styles from kFormatDMS to kFormatDd are geographic; the rest count as grid styles.
bool Geographic(int style) { return style >= geodesy::kFormatDMS && style <= geodesy::kFormatDd; }
}  // namespace

OptionsModel::OptionsModel(maplib::ViewerOptions& options, maplib::IniFile& ini) : options_(options), ini_(ini) {
  options_.ReadOptionsDialogKeys(ini_);
}

// Each item index maps to a flag exactly as the dialog lists its items.
void OptionsModel::ChooseHemisphere(int item) { options_.HemisphereLetters = item == 0; }
void OptionsModel::ChooseLetterPlace(int item) { options_.LetterAfterNumber = item == 1; }
void OptionsModel::ChooseOrder(int item) { options_.LatFirst = item == 0; }

OptionSamples OptionsModel::Samples(const ReadoutPosition& at) const {
  // Style codes above kFormatDd are written as kFormatDd and negatives as 0.
  const int geographic = std::clamp(options_.PositionFormat, 0, static_cast<int>(geodesy::kFormatDd));
  // The sample with one flag set the other way; the options themselves are not touched.
  auto sample = [&](bool geodesy::DisplaySettings::*flag, bool value) {
    // A copy of the display settings, so the options themselves keep their flags.
    geodesy::DisplaySettings s = options_.Display();
    s.*flag = value;
    return geodesy::PairText(geographic, at.latLon, true, s);
  };
  using D = geodesy::DisplaySettings;
  OptionSamples t;
  t.hemisphere = {"NSEW:  " + sample(&D::HemisphereLetters, true), "+/-:  " + sample(&D::HemisphereLetters, false)};
  t.letterPlace = {"Before:  " + sample(&D::LetterAfterNumber, false),
                   "After:  " + sample(&D::LetterAfterNumber, true)};
  t.order = {"North/South First:  " + sample(&D::LatFirst, true), "East/West First:  " + sample(&D::LatFirst, false)};
  // Each style item shows the position in that style with the current flags.
  for (int i = 0; i < geodesy::kCoordinateFormatCount; ++i)
    t.styles[static_cast<size_t>(i)] = StyleItemText(i, PositionText(i, at, options_.Display()));
  return t;
}

OptionGroupsEnabled OptionsModel::Enabled() const {
  const bool geographic = Geographic(options_.PositionFormat);
  // The letter place only matters with letters: choosing signs disables it.
  return {geographic, geographic && options_.HemisphereLetters, geographic};
}

std::string OptionsModel::SpikeText(const geodesy::LatLon& spike) const {
  // A grid style shows the spike in UTM.
  const int style = Geographic(options_.PositionFormat) ? options_.PositionFormat : geodesy::kFormatUTM;
  return geodesy::FormatCoordinate(style, spike, false, options_.Display());
}

std::optional<geodesy::LatLon> OptionsModel::ParseSpike(std::string_view text, geodesy::ParserState& parser) {
  geodesy::LatLon ll;
  std::string comment, cleaned;
  // The comment and cleaned text are not needed and are dropped.
  if (!geodesy::ParseCoordinate(text, ll, comment, cleaned, parser)) return std::nullopt;
  return ll;
}

// Rereads the keys, overwriting whatever the dialog changed since they were last written.
void OptionsModel::Cancel() { options_.ReadOptionsDialogKeys(ini_); }

void OptionsModel::Hidden() { options_.WriteOptionsDialogKeys(ini_); }

}  // namespace viewer
