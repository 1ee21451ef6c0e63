#pragma once
// A print job: the chosen printer (a system printer, else a PDF file), one page drawn
// onto it, and the map page itself: the image region at its printed size, the
// annotations and grid over it, the caption line under it. No window here: the progress
// and the cancel request come through PrintProgress.
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <QBuffer>
#include <functional>
#include <memory>
#include <string>

#include "annotations/rendergeometry.h"
#include "viewer/print/printscale.h"

class QPdfWriter;

namespace viewer {

// The printer that printing uses. A system printer when one is installed (the default
// one), else PDF output into a file named before printing.
class PrinterSetup {
 public:
  PrinterSetup();
  ~PrinterSetup();
  QPrinter& Printer() { return *printer_; }
  bool IsPdf() const { return printer_->outputFormat() == QPrinter::PdfFormat; }
  // A system printer or PDF output can be used.
  bool Available() const { return true; }
  // PDF output into `file` on `paper` (the system's printers are left alone).
  void UsePdf(const std::string& file, QPageSize::PageSizeId paper, bool landscape);
  std::string Name() const;
  PrinterFacts Facts() const;
  bool Landscape() const;
  void SetLandscape(bool on);
  void SetCopies(int copies);
  int Copies() const;

 private:
  std::unique_ptr<QPrinter> printer_;
};

// One job on the printer: Begin opens the painter on it, End closes the job or, when
// `abort`, throws it away. PDF output is written only when the job ends well, in one
// piece over the former file.
class PrintTarget {
 public:
  PrintTarget(PrinterSetup& setup, const std::string& title);
  ~PrintTarget();
  bool Begin(QPainter& painter, std::string& error);
  bool End(QPainter& painter, bool abort, std::string& error);

 private:
  PrinterSetup& setup_;
  std::string title_;
  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> pdf_;
};

class PrintProgress {
 public:
  virtual ~PrintProgress() = default;
  virtual void Step(const std::string& text) = 0;  // lets the windows process their events
  virtual bool Cancelled() const = 0;
};

struct MapPage {
  const QImage* image = nullptr;   // the whole map image
  ImageRect rect;                  // the region asked for, image pixels
  long double metresPerInch = -1;  // negative: the region fitted to the page
  long double utmScaleX = 0, utmScaleY = 0;
  PrinterFacts printer;
  bool highDefinition = false;
  // Draws the grid and annotations with these parameters (printer mode, the page's
  // origin, size, resolution and scale filled in); none: nothing drawn over the map.
  std::function<void(QPainter&, const annotations::RenderParams&)> annotate;
  annotations::RenderParams switches;  // what to draw: grid, frame lines, label parts
  // The caption line names this map, with the scale the page is printed at; none when
  // empty.
  std::string captionName;
};

struct PageOutcome {
  enum class Kind { Printed, Cancelled, Failed } kind = Kind::Failed;
  int errorCode = 0;
  long double metresPerInch = 0;  // the scale printed
};

// Draws the page with the progress texts of each step. Errors while annotating and
// writing the caption are swallowed: the map is still printed.
PageOutcome DrawMapPage(QPainter& painter, const MapPage& page, PrintProgress& progress);

// The caption line: 8-point Arial, black on a white box, 2 pixels from the page's left
// edge with its bottom on the page's last row.
void DrawCaptionLine(QPainter& painter, const std::string& text, const PrinterFacts& printer);

}  // namespace viewer
