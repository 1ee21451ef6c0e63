/*
 * Works out printed scales, in ground metres per inch of paper, and everything built on them, with
 * no window involved. ViewedPrinterScale gives the scale a view would print at. ZoomForScale and
 * WindowForPage fit the view to one page, and ComputePageRegion finds the image pixels a page
 * holds and their printed size. Scales typed by the user go through CustomScaleToMetres or
 * ParsePrintScale, and the text builders share FiguresOf so every message shows the same five
 * figures. PrintSettings reads and writes the "_PrintScale" section of an ini file.
 */
#include "viewer/print/printscale.h"

#include <algorithm>
#include <cmath>

#include "common/numtext.h"
#include "geodesy/distance.h"
#include "geodesy/numberformat.h"
#include "maplib/inifile.h"

namespace viewer {

namespace {

constexpr long double kMetresPerMile = 1609.344L;
constexpr long double kCmPerInch = 2.54L;
constexpr const char* kSection = "_PrintScale";

using geodesy::FormatGrouped;

// Strips spaces and tabs, not other whitespace, from both ends; a blank or empty string gives "".
std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The figures of a scale as every text writes them: miles per inch and inches per mile
// with three decimals, metres and feet whole.
struct Figures {
  std::string miles, metres, feet, inchesPerMile, metresPerCm;
};
// For 609.6 metres per inch the raw values are 0.3788 miles, 609.6 metres, 2.64 inches per mile
// and 240 metres per centimetre of paper, before FormatGrouped formats them.
Figures FiguresOf(long double s) {
  return {FormatGrouped(3, s / kMetresPerMile), FormatGrouped(0, s), FormatGrouped(0, s * geodesy::kFeetPerMetre),
          FormatGrouped(3, kMetresPerMile / s), FormatGrouped(0, s / kCmPerInch)};
}

}  // namespace

const char* const kNoPrinterText =
    "No printer is available to print maps to. Use the Windows Control Panel to install a printer.";
const char* const kHighDefinitionWarning =
    "Enabling the High Definition Print Driver may generate print jobs that are too large for your computer to "
    "complete. If your printer resolution is higher than 300 DPI, or your printed page is larger than "
    "letter-sized, consider disabling this option.\n\nTypically there is little loss of resolution when "
    "disabled, leaving this this option un-checked for high resolution printers or large paper sizes is "
    "recommended.";

// The three candidates are the ground the view shows across, the whole image width and the whole
// image height, each divided by the page side in inches. The smallest wins, so neither the view
// nor the image is stretched past the page. For example, an 800-pixel view at zoom 200 shows 400
// image pixels; at 2 m per pixel that is 800 m, or 100 m per inch on an 8-inch page.
std::optional<long double> ViewedPrinterScale(const ForcedScale& forced, const ViewFacts& view,
                                              const PrinterFacts& printer) {
  if (forced.BelongsTo(view.zoom, view.viewWidth, view.viewHeight)) return forced.metresPerInch;
  const long double pw = printer.PageWidthInches(), ph = printer.PageHeightInches();
  if (pw <= 0 || ph <= 0 || view.zoom <= 0 || view.utmScaleX == 0 || view.utmScaleY == 0 || view.imageWidth <= 0 ||
      view.imageHeight <= 0)
    return std::nullopt;
  // fabs keeps the result positive, since the y scale is negative and a sign could come from
  // either factor.
  const long double ofView = std::fabs(view.viewWidth * view.utmScaleX / (view.zoom / 100.0L) / pw);
  const long double ofWidth = std::fabs(view.imageWidth * view.utmScaleX / pw);
  const long double ofHeight = std::fabs(view.imageHeight * view.utmScaleY / ph);
  const long double s = std::min({ofView, ofWidth, ofHeight});
  // Rejects NaN and infinity as well as zero, so callers only ever get a positive finite scale.
  if (!(s > 0) || !std::isfinite(s)) return std::nullopt;
  return s;
}

int ZoomForScale(long double metresPerInch, int viewWidth, const PrinterFacts& printer, long double utmScaleX) {
  // Image pixels across one page of ground.
  const long double pagePixels = metresPerInch * printer.PageWidthInches() / utmScaleX;
  if (!(pagePixels > 0) || !std::isfinite(pagePixels)) return 0;
  return static_cast<int>(std::lround((viewWidth + 1) / pagePixels * 100));
}

double PreviewDpi(const ViewFacts& view, const PrinterFacts& printer) {
  const double pw = printer.PageWidthInches(), ph = printer.PageHeightInches();
  if (pw <= 0 || ph <= 0) return 96;
  // Only what is on screen counts: the view, or the zoomed image when that is smaller.
  const double w = std::min<double>(view.viewWidth, view.imageWidth * (view.zoom / 100.0));
  const double h = std::min<double>(view.viewHeight, view.imageHeight * (view.zoom / 100.0));
  // Takes the larger ratio, so the tighter page direction sets the resolution. An 800 by 600
  // visible part on an 8 by 11 page gives max(54.5, 100), which is 100.
  const double dpi = std::max(h / ph, w / pw);
  return dpi > 0 ? dpi : 96;
}

// The values are metres per inch: a 1:N ratio is N*0.0254, and "1 inch = k miles" is k*1609.344.
// The dialog maps each entry to a button by its position, so the order here is the button order.
std::vector<PrintScaleChoice> PrintScaleChoices(int mapType) {
  switch (mapType) {
    case 2:
      return {{"1:250,000", 6350},
              {"1:125,000", 3175},
              {"1 inch = 2 miles", 3218.688L},
              {"1 inch = 3 miles", 4828.032L},
              {"1 inch = 4 miles", 6437.376L}};
    case 3:
      return {{"1:50,000", 1270},
              {"1:100,000", 2540},
              {"2 inch = 1 mile", 804.672L},
              {"1 inch = 1 mile", 1609.344L},
              {"1 inch = 2 miles", 3218.688L}};
    case 4:
      return {{"1:63,360", 1609.344L},
              {"1:50,000", 1270},
              {"2 inch = 1 mile", 804.672L},
              {"1 inch = 1 mile", 1609.344L},
              {"1 inch = 2 miles", 3218.688L}};
    default:
      return {{"1:24,000", 609.6L},
              {"1:25,000", 635},
              {"1 inch = 1 mile", 1609.344L},
              {"2 inch = 1 mile", 804.672L},
              {"3 inch = 1 mile", 536.448L}};
  }
}

// The parse uses the trimmed text, but the error message quotes the text exactly as typed.
// Example: "1.5" in Miles gives 2414.016.
std::optional<long double> CustomScaleToMetres(const std::string& text, CustomUnit unit, std::string& error) {
  long double v = 0;
  if (!common::ParseFloat(Trimmed(text), v) || !std::isfinite(v)) {
    error = "Unable to convert your custom measurement '" + text + "' to a number.";
    return std::nullopt;
  }
  switch (unit) {
    case CustomUnit::Feet: return v / geodesy::kFeetPerMetre;
    case CustomUnit::Miles: return v * kMetresPerMile;
    default: return v;
  }
}

std::optional<long double> ParsePrintScale(const std::string& text) {
  std::string t = Trimmed(text);
  long double v = 0;
  // The size check makes a lone "m" fall through to the ratio path, where it fails to parse.
  if (t.size() > 1 && (t.back() == 'm' || t.back() == 'M')) {
    if (!common::ParseFloat(t.substr(0, t.size() - 1), v) || !(v > 0) || !std::isfinite(v)) return std::nullopt;
    return v;
  }
  // The "1:" prefix is optional and only recognised at the very start. Commas are only removed on
  // this path, so "1:24,000" gives 24000 and then 609.6.
  if (t.rfind("1:", 0) == 0) t = t.substr(2);
  t.erase(std::remove(t.begin(), t.end(), ','), t.end());
  if (!common::ParseFloat(t, v) || !(v > 0) || !std::isfinite(v)) return std::nullopt;
  return v * 0.0254L;  // one inch of paper is v inches of ground
}

std::vector<std::string> ResultBoxLines(std::optional<long double> s, const PrinterFacts& printer,
                                        bool highDefinition) {
  if (!s || !(*s > 0)) return {"? Can not determine printed scale. Check for bad printer selection, or display a map."};
  const Figures f = FiguresOf(*s);
  // A rough job size of half a byte per printer pixel, six times that with high definition. A 2400
  // by 3300 page gives 3,960,000 bytes, or 23,760,000 with high definition.
  const long double bytes =
      static_cast<long double>(printer.pageWidthPx) * printer.pageHeightPx / 2 * (highDefinition ? 6 : 1);
  return {
      "Page Size: (" + common::FixedText(printer.PageWidthInches(), 3) + ", " +
          common::FixedText(printer.PageHeightInches(), 3) + ") inches",
      "Device Size: (" + std::to_string(printer.pageWidthPx) + ", " + std::to_string(printer.pageHeightPx) + ") pixels",
      "Resolution: (" + common::FixedText(printer.dpiX, 2) + ", " + common::FixedText(printer.dpiY, 2) + ") pix/in",
      "1 Inch = " + f.miles + " Miles",
      "1 Inch = " + f.metres + " Meters",
      "1 Inch = " + f.feet + " Feet",
      "1 Mile = " + f.inchesPerMile + " Inches",
      "1 cm = " + f.metresPerCm + " Meters",
      "~Print Job Size: " + FormatGrouped(0, bytes) + " bytes",
  };
}

std::string ScaleForcedText(long double s, const PrinterFacts& printer) {
  return "Printed scale set to " + common::FixedText(s, 3) + " for " + printer.name + "  Page Size: (" +
         std::to_string(printer.pageWidthPx) + ", " + std::to_string(printer.pageHeightPx) + ") pixels.";
}

std::string ConfirmViewedText(const std::string& mapName, const std::string& printerName, long double s) {
  const Figures f = FiguresOf(s);
  return "You are about to print a portion of the map " + mapName + " to " + printerName + ". " + "\n\n" +
         "The resulting printed map scale will be " + " 1\" = " + f.miles + "Mi  " + f.metres + "Mt  " + f.feet + "Ft" +
         "; 1 Mi = " + f.inchesPerMile + "\" " + "; 1 cm = " + f.metresPerCm + "Mt. " + "\n\n" +
         "Consider using the menu selection 'File: Setup Printer, Map Scale' " +
         "to control the resulting map scale before printing." + "\n\n" +
         "Press OK to continue printing or Cancel to abort this printout.";
}

std::string ConfirmEntireText(const std::string& printerName, int imageWidth, int imageHeight) {
  return "You are about to print the entire map image to " + printerName + "." + "\n\n" +
         "The resulting scale will be adjusted to fill the printed page, any scale selection " +
         "you have made will be ignored." + "\n\n" + "This printout will result in a very large print job (" +
         FormatGrouped(0, static_cast<long double>(imageWidth) * imageHeight) +
         " bytes). Consider using the 'File: Setup Printer, Map Scale' menu option " +
         "and then using the 'File: Print Viewed Map' print option to print a " + "portion of the map." + "\n\n" +
         "Press OK to continue printing or Cancel to abort this printout.";
}

std::string CaptionText(const std::string& mapName, long double s) {
  const Figures f = FiguresOf(s);
  return "'" + mapName + "'" + "; " + "Scale:" + " 1\" = " + f.miles + "Mi  " + f.metres + "Mt  " + f.feet + "Ft" +
         ", 1 Mi = " + f.inchesPerMile + "\" " + ", 1 cm = " + f.metresPerCm + "Mt";
}

std::string CutName(const std::string& prefix, const std::string& name, size_t limit) {
  // A prefix that already fills the limit leaves no room, so the name is dropped entirely.
  // Otherwise, with a 10-character prefix and a limit of 31, 21 characters are kept; substr copes
  // with shorter names.
  if (prefix.size() >= limit) return "";
  return name.substr(0, limit - prefix.size());
}

std::optional<ImageRect> ClampToImage(ImageRect r, int imageWidth, int imageHeight) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  // Edges are inclusive, so the last valid column is imageWidth-1. An empty image leaves right at
  // -1 and the rectangle is rejected.
  r.right = std::min(r.right, imageWidth - 1);
  r.bottom = std::min(r.bottom, imageHeight - 1);
  if (r.Width() <= 0 || r.Height() <= 0) return std::nullopt;
  return r;
}

std::optional<PageRegion> ComputePageRegion(ImageRect rect, long double s, int imageWidth, int imageHeight,
                                            long double utmScaleX, long double utmScaleY, const PrinterFacts& printer) {
  const std::optional<ImageRect> clamped = ClampToImage(rect, imageWidth, imageHeight);
  const long double pw = printer.PageWidthInches(), ph = printer.PageHeightInches();
  // Requires a north-up image: x metres per pixel positive and y negative, the sign the height
  // maths below undoes.
  if (!clamped || pw <= 0 || ph <= 0 || !(utmScaleX > 0) || !(utmScaleY < 0)) return std::nullopt;
  rect = *clamped;
  PageRegion out;
  out.source = rect;
  // In scale mode only the rectangle's top-left corner is used; its right and bottom are replaced
  // by a page's worth of ground. A scale of exactly 0 reaches this branch and is rejected just
  // below.
  if (s >= 0) {
    if (!(s > 0) || !std::isfinite(s)) return std::nullopt;
    // Across: a page of ground, or what is left of the image when that is less.
    const long double groundWidth = (imageWidth - rect.left) * utmScaleX;
    // Example: 609.6 m/in across 8 inches is 4876.8 m. With 10 m per pixel and 1000 pixels left of
    // the image, that is 10000 m of ground, so the page is full at 2400 pixels and takes 488 image
    // pixels, ending at column 1487.
    if (s * pw >= groundWidth) {
      out.source.right = imageWidth - 1;
      out.printedWidth = static_cast<int>(std::lround(printer.pageWidthPx * groundWidth / (s * pw)));
    } else {
      out.printedWidth = printer.pageWidthPx;
      // At least one pixel is kept, so a very fine scale still yields a region.
      const long a = std::max(1L, std::lround(s * pw / utmScaleX));
      out.source.right = rect.left + static_cast<int>(a) - 1;
    }
    // Down, alike.
    const long double groundHeight = (imageHeight - rect.top) * -utmScaleY;
    // Equal ground and page sizes take the image-edge branch in both directions, and that branch
    // then prints the full page anyway.
    if (groundHeight > s * ph) {
      out.printedHeight = printer.pageHeightPx;
      const long b = std::max(1L, std::lround(s * ph / -utmScaleY));
      out.source.bottom = rect.top + static_cast<int>(b) - 1;
    } else {
      out.source.bottom = imageHeight - 1;
      // Example: 5000 m left below against 6705.6 m per page gives 3300*5000/6705.6, which rounds
      // to 2461 printed rows.
      out.printedHeight = static_cast<int>(std::lround(printer.pageHeightPx * groundHeight / (s * ph)));
    }
    // The factor comes from the width alone; the height was rounded on its own, so the two
    // directions can differ slightly.
    out.factor = static_cast<double>(out.printedWidth) / out.source.Width();
  } else {
    const double a = rect.Width(), b = rect.Height();
    const double byWidth = printer.pageWidthPx / a, byHeight = printer.pageHeightPx / b;
    // The smaller factor lets both sides fit. A 1000 by 500 region on a 2400 by 3300 page has
    // factors 2.4 and 6.6, so it prints at 2400 by 1200.
    if (byWidth <= byHeight) {
      out.factor = byWidth;
      out.printedWidth = printer.pageWidthPx;
      out.printedHeight = static_cast<int>(std::lround(b * byWidth));
    } else {
      out.factor = byHeight;
      out.printedWidth = static_cast<int>(std::lround(a * byHeight));
      out.printedHeight = printer.pageHeightPx;
    }
  }
  if (out.printedWidth <= 0 || out.printedHeight <= 0) return std::nullopt;
  return out;
}

std::optional<WindowRect> WindowForPage(const WindowRect& window, int frameWidth, int frameHeight, int screenWidth,
                                        int screenHeight, const PrinterFacts& printer) {
  const double pw = printer.PageWidthInches(), ph = printer.PageHeightInches();
  if (pw <= 0 || ph <= 0) return std::nullopt;
  const double ratio = pw / ph;  // view width to height
  WindowRect out = window;
  // Limited by the height first; by the width when the page is too wide for that.
  int viewHeight = screenHeight - 28 - frameHeight;
  int viewWidth = static_cast<int>(std::lround(viewHeight * ratio));
  if (viewWidth + frameWidth > screenWidth - 28) {
    viewWidth = screenWidth - 28 - frameWidth;
    viewHeight = static_cast<int>(std::lround(viewWidth / ratio));
  }
  if (viewWidth < 1 || viewHeight < 1) return std::nullopt;
  out.width = viewWidth + frameWidth;
  out.height = viewHeight + frameHeight;
  if (out.left + out.width > screenWidth - 15) out.left = screenWidth - 15 - out.width;
  if (out.top + out.height > screenHeight - 15) out.top = screenHeight - 15 - out.height;
  // These clamps run last, so on a screen too small for the window the top and left stay at 0 even
  // if that breaks the 15-pixel margin.
  out.left = std::max(out.left, 0);
  out.top = std::max(out.top, 0);
  return out;
}

void PrintSettings::Read(const maplib::IniFile& ini) {
  const int unit = ini.ReadInteger(kSection, "SetUnits", 2);
  // Only 0 and 1 are recognised; any other stored number, including the default 2, means miles.
  customUnit = unit == 0 ? CustomUnit::Feet : unit == 1 ? CustomUnit::Metres : CustomUnit::Miles;
  customScale = ini.ReadString(kSection, "CustomScale", "1.500");
  includeNameAndScale = ini.ReadBool(kSection, "IncNameScale", true);
  highDefinition = ini.ReadBool(kSection, "HighDefPrint", false);
}

void PrintSettings::Write(maplib::IniFile& ini) const {
  // Writes the enum's number, the same numbering Read decodes.
  ini.WriteInteger(kSection, "SetUnits", static_cast<int>(customUnit));
  ini.WriteString(kSection, "CustomScale", customScale);
  ini.WriteBool(kSection, "IncNameScale", includeNameAndScale);
  ini.WriteBool(kSection, "HighDefPrint", highDefinition);
}

}  // namespace viewer
