#pragma once
// Printing at a chosen map scale, without a window: the printed scale of the view, the
// zoom that makes the view show one page, the region of the map image a page holds, the
// window shape that matches the page, and every text the printing windows show.
//
// A printed scale is ground metres per inch of paper: 1:24,000 is 609.6.
#include <optional>
#include <string>
#include <vector>

namespace maplib {
class IniFile;
}

namespace viewer {

// What the chosen printer offers. Without a printer the page is 8 by 11 inches at 300
// pixels per inch.
struct PrinterFacts {
  std::string name;
  double dpiX = 300, dpiY = 300;                // pixels per inch
  int pageWidthPx = 2400, pageHeightPx = 3300;  // the printable part of the page
  double PageWidthInches() const { return dpiX > 0 ? pageWidthPx / dpiX : 0; }
  double PageHeightInches() const { return dpiY > 0 ? pageHeightPx / dpiY : 0; }
};

// The last scale forced, with the view it was forced for: it is the view's printed scale
// for as long as the view keeps that zoom and size.
struct ForcedScale {
  long double metresPerInch = -1;  // -1: none
  int zoom = 0, viewWidth = 0, viewHeight = 0;
  bool BelongsTo(int zoomNow, int widthNow, int heightNow) const {
    return metresPerInch >= 0 && zoom == zoomNow && viewWidth == widthNow && viewHeight == heightNow;
  }
};

// The map view as printing sees it.
struct ViewFacts {
  int zoom = 100;                     // percent
  int viewWidth = 0, viewHeight = 0;  // the view's client area, pixels
  int imageWidth = 0, imageHeight = 0;
  long double utmScaleX = 0, utmScaleY = 0;  // ground metres per image pixel; y negative
};

// The scale the view would print at: the forced one while it belongs to the view, else the
// smallest of the view's width, the image's width and the image's height on the page.
// None without a map or a page.
std::optional<long double> ViewedPrinterScale(const ForcedScale& forced, const ViewFacts& view,
                                              const PrinterFacts& printer);

// The zoom percent at which the view, `viewWidth` pixels wide, shows one page width of
// ground at `metresPerInch`.
int ZoomForScale(long double metresPerInch, int viewWidth, const PrinterFacts& printer, long double utmScaleX);

// The drawing resolution of annotations in the print preview: the view's visible part
// (the smaller of the view and the zoomed map) taken as the page.
double PreviewDpi(const ViewFacts& view, const PrinterFacts& printer);

// The scale buttons of "3. Force Printed Map Scale To" for a map type.
struct PrintScaleChoice {
  const char* caption;
  long double metresPerInch;
};
std::vector<PrintScaleChoice> PrintScaleChoices(int mapType);

// Units of the custom scale, as stored under "SetUnits".
enum class CustomUnit { Feet = 0, Metres = 1, Miles = 2 };
// One inch on paper is `text` units of ground: the metres per inch, or nothing with the
// message for the user.
std::optional<long double> CustomScaleToMetres(const std::string& text, CustomUnit unit, std::string& error);

// "1:24000", "1:24,000" or "24000": the metres per inch of that ratio; a plain number
// with "m" after it ("609.6m") is metres per inch. Nothing for anything else.
std::optional<long double> ParsePrintScale(const std::string& text);

// The texts.
std::vector<std::string> ResultBoxLines(std::optional<long double> metresPerInch, const PrinterFacts& printer,
                                        bool highDefinition);
std::string ScaleForcedText(long double metresPerInch, const PrinterFacts& printer);
std::string ConfirmViewedText(const std::string& mapName, const std::string& printerName, long double metresPerInch);
std::string ConfirmEntireText(const std::string& printerName, int imageWidth, int imageHeight);
std::string CaptionText(const std::string& mapName, long double metresPerInch);
extern const char* const kNoPrinterText;
extern const char* const kHighDefinitionWarning;
// The map name cut so that `prefix` + name holds `limit` characters at most.
std::string CutName(const std::string& prefix, const std::string& name, size_t limit);

// A rectangle of image pixels, edges included.
struct ImageRect {
  int left = 0, top = 0, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// What one page holds of `rect`: the image pixels taken (a x b from the rectangle's
// top-left), the printed size in printer pixels, and printer pixels per image pixel. At a
// scale (0 or more) a page's worth of ground from the top-left, cut at the image's
// right and bottom edges; without one (negative) the rectangle fitted to the page.
struct PageRegion {
  ImageRect source;
  int printedWidth = 0, printedHeight = 0;
  double factor = 0;
};
std::optional<PageRegion> ComputePageRegion(ImageRect rect, long double metresPerInch, int imageWidth, int imageHeight,
                                            long double utmScaleX, long double utmScaleY, const PrinterFacts& printer);
// `rect` brought inside an image of that size; nothing when nothing is left.
std::optional<ImageRect> ClampToImage(ImageRect rect, int imageWidth, int imageHeight);

// The window's bounds for a view of the page's proportions, as large as the screen
// allows: 28 pixels less than the screen in the limiting direction, kept 15 pixels from
// its right and bottom edges, top and left not negative. `frameWidth` and `frameHeight`
// are what the window adds around the view.
struct WindowRect {
  int left = 0, top = 0, width = 0, height = 0;
};
std::optional<WindowRect> WindowForPage(const WindowRect& window, int frameWidth, int frameHeight, int screenWidth,
                                        int screenHeight, const PrinterFacts& printer);

// The settings of "_PrintScale".
struct PrintSettings {
  CustomUnit customUnit = CustomUnit::Miles;
  std::string customScale = "1.500";
  bool includeNameAndScale = true;
  bool highDefinition = false;
  void Read(const maplib::IniFile& ini);
  void Write(maplib::IniFile& ini) const;
};

}  // namespace viewer
