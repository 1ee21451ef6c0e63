/*
 * Sets up where a page goes and draws one map page there. PrinterSetup owns the QPrinter and falls
 * back to PDF when the system has no printer. PrintTarget opens the painter on the printer, or for
 * PDF on a writer into memory whose bytes go to the named file only at End. DrawMapPage crops and
 * scales the map image, draws annotations and a caption over it, and reports each stage to
 * PrintProgress, returning error codes 1 to 3 or whether it was printed or cancelled. The order is
 * Begin, DrawMapPage, End.
 */
#include "viewer/print/printjob.h"

#include <QFont>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QPrinterInfo>

#include <cmath>
#include <filesystem>

#include "maplib/safewrite.h"
#include "viewer/qtext.h"

namespace viewer {

// HighResolution makes the printer work at the device's resolution rather than the screen's.
PrinterSetup::PrinterSetup() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  // Without a system printer Qt prints to PDF; 300 pixels per inch keeps the pages small.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(300);
  }
}

PrinterSetup::~PrinterSetup() = default;

void PrinterSetup::UsePdf(const std::string& file, QPageSize::PageSizeId paper, bool landscape) {
  printer_->setOutputFormat(QPrinter::PdfFormat);
  // The same 300 pixels per inch as the fallback.
  printer_->setResolution(300);
  printer_->setOutputFileName(QString::fromStdString(file));
  printer_->setPageSize(QPageSize(paper));
  printer_->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

std::string PrinterSetup::Name() const {
  if (!IsPdf()) return FromQt(printer_->printerName());
  const QString file = printer_->outputFileName();
  // A PDF without a file name is called just "PDF file".
  return file.isEmpty() ? "PDF file" : "PDF file " + FromQt(file);
}

PrinterFacts PrinterSetup::Facts() const {
  PrinterFacts f;
  f.name = Name();
  const int dpi = printer_->resolution();
  const QRect page = printer_->pageLayout().paintRectPixels(dpi);
  // With no usable resolution or page size the facts stay at their defaults.
  if (dpi > 0 && page.width() > 0 && page.height() > 0) {
    f.dpiX = f.dpiY = dpi;
    f.pageWidthPx = page.width();
    f.pageHeightPx = page.height();
  }
  return f;
}

bool PrinterSetup::Landscape() const { return printer_->pageLayout().orientation() == QPageLayout::Landscape; }

void PrinterSetup::SetLandscape(bool on) {
  printer_->setPageOrientation(on ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void PrinterSetup::SetCopies(int copies) { printer_->setCopyCount(copies); }
int PrinterSetup::Copies() const { return printer_->copyCount(); }

PrintTarget::PrintTarget(PrinterSetup& setup, const std::string& title) : setup_(setup), title_(title) {}
PrintTarget::~PrintTarget() = default;

// The PDF goes into a memory buffer, so the file is not touched before End.
bool PrintTarget::Begin(QPainter& painter, std::string& error) {
  QPrinter& printer = setup_.Printer();
  if (setup_.IsPdf()) {
    if (printer.outputFileName().isEmpty()) {
      error = "no PDF file named";
      return false;
    }
    buffer_.open(QIODevice::WriteOnly);
    pdf_ = std::make_unique<QPdfWriter>(&buffer_);
    pdf_->setTitle(ToQt(title_));
    pdf_->setCreator("Cartavo");
    pdf_->setResolution(printer.resolution());
    // The writer takes the printer's resolution and layout, so the pixel sizes from Facts hold for
    // either target.
    pdf_->setPageLayout(printer.pageLayout());
    if (!painter.begin(pdf_.get())) {
      error = "cannot start the PDF output";
      return false;
    }
    return true;
  }
  printer.setDocName(ToQt(title_));
  if (!painter.begin(&printer)) {
    error = "cannot start printing on " + setup_.Name();
    return false;
  }
  return true;
}

bool PrintTarget::End(QPainter& painter, bool abort, std::string& error) {
  if (!setup_.IsPdf()) {
    // The job is aborted before the painter ends, so the spooler drops it.
    if (abort) setup_.Printer().abort();
    painter.end();
    return true;
  }
  // Ending the painter finishes the PDF in the buffer; the writer is released before the buffer
  // closes.
  painter.end();
  pdf_.reset();
  buffer_.close();
  // An aborted PDF leaves its file as it was.
  if (abort) return true;
  const QByteArray& bytes = buffer_.data();
  return maplib::WriteFileSafely(setup_.Printer().outputFileName().toStdString(),
                                 std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error);
}

PageOutcome DrawMapPage(QPainter& painter, const MapPage& page, PrintProgress& progress) {
  PageOutcome out;
  progress.Step("Clip image...");
  // Error codes: 1 no image, 2 no page region, 3 an empty crop.
  if (!page.image || page.image->isNull()) {
    out.errorCode = 1;
    return out;
  }
  progress.Step("Force scale...");
  const std::optional<PageRegion> region =
      ComputePageRegion(page.rect, page.metresPerInch, page.image->width(), page.image->height(), page.utmScaleX,
                        page.utmScaleY, page.printer);
  if (!region) {
    out.errorCode = 2;
    return out;
  }
  // The step texts only name the stages for the progress window.
  progress.Step("Create DIB...");
  const ImageRect& s = region->source;
  progress.Step("Global lock image...");
  // Only the source rectangle the region chose is drawn.
  const QImage source = page.image->copy(s.left, s.top, s.Width(), s.Height());
  progress.Step("Loading image data...");
  if (source.isNull()) {
    out.errorCode = 3;
    return out;
  }
  progress.Step(page.highDefinition ? "High quality pass to printer..." : "Normal quality pass to printer...");
  painter.setRenderHint(QPainter::SmoothPixmapTransform, page.highDefinition);
  // The crop is scaled to its printed size at the page's top left.
  painter.drawImage(QRect(0, 0, region->printedWidth, region->printedHeight), source);
  progress.Step("Pass done...");
  // The scale on paper: at a scale asked for, that one; fitted, what the fit gave.
  out.metresPerInch = page.metresPerInch >= 0 ? page.metresPerInch
                                              : page.utmScaleX / static_cast<long double>(region->factor) *
                                                    static_cast<long double>(page.printer.dpiX);
  // Cancelled after the map is drawn: annotations and caption are skipped.
  if (progress.Cancelled()) {
    out.kind = PageOutcome::Kind::Cancelled;
    return out;
  }
  progress.Step("Annotate printer's image...");
  try {
    if (page.annotate) {
      annotations::RenderParams r = page.switches;
      r.mode = annotations::RenderMode::Printer;
      // The crop's offset in printer pixels, so annotations land where the map put them.
      r.originX = std::round(region->factor * s.left);
      r.originY = std::round(region->factor * s.top);
      r.dpi = page.printer.dpiY;
      r.width = page.printer.pageWidthPx;
      r.height = page.printer.pageHeightPx;
      // Metres per printer pixel: the image's metres per pixel spread over `factor` printer
      // pixels.
      r.mppX = static_cast<double>(page.utmScaleX) / region->factor;
      r.mppY = static_cast<double>(page.utmScaleY) / region->factor;
      // Saved and restored so the annotations' painter state does not reach the caption.
      painter.save();
      page.annotate(painter, r);
      painter.restore();
    }
    if (!page.captionName.empty())
      DrawCaptionLine(painter, CaptionText(page.captionName, out.metresPerInch), page.printer);
  } catch (const std::exception&) {
    // The map itself is on the page; what could not be drawn over it is left out.
  }
  // Checked again, as a cancel can arrive during the annotation steps.
  out.kind = progress.Cancelled() ? PageOutcome::Kind::Cancelled : PageOutcome::Kind::Printed;
  return out;
}

void DrawCaptionLine(QPainter& painter, const std::string& text, const PrinterFacts& printer) {
  QFont font("Arial");
  // Eight points at the printer's vertical resolution.
  font.setPixelSize(annotations::FontPixels(8, printer.dpiY));
  painter.save();
  painter.setFont(font);
  const QFontMetrics metrics(font, painter.device());
  const QString t = ToQt(text);
  // A white box as wide as the text, 2 pixels in from the left edge, on the page's last line.
  const QRect box(2, printer.pageHeightPx - metrics.height(), metrics.horizontalAdvance(t), metrics.height());
  painter.fillRect(box, Qt::white);
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, t);
  painter.restore();
}

}  // namespace viewer
