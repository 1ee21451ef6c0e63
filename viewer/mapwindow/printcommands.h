#pragma once
// Printing from the map window: the printer, the scale forced on the view and the view
// shaped like the page, "Print &Viewed Map", "&Print Entire Map", the print preview (its
// menu item and toolbar button kept in step) and the profile window's printout. The
// computations are in viewer/print; this part applies them to the window.
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/vieweroptions.h"
#include "viewer/print/printjob.h"
#include "viewer/print/printscale.h"
#include "viewer/print/printscaledialog.h"

class QAction;
class QMainWindow;
class QToolBar;
class QToolButton;

namespace maplib {
class IniFile;
class UserInterface;
}  // namespace maplib

namespace viewer {

class AnnotationOverlay;
class MapView;
class MapWindow;
class PrintingWindow;
class ProfileWindow;

class PrintCommands : public QObject, public PrintScaleHost {
 public:
  PrintCommands(MapWindow& window, MapView& view, const maplib::Session& session, const maplib::MapTable& table,
                maplib::IniFile& ini, const maplib::ViewerOptions& options, AnnotationOverlay& overlay,
                maplib::UserInterface& ui, const bool& unattended);
  ~PrintCommands() override;

  void AddPreviewButton(QToolBar& bar);    // btPriPV
  void SetPreviewAction(QAction* action);  // "&Print Preview"
  bool Preview() const { return preview_; }
  void SetPreview(bool on);

  // "&Setup Printer, Map Scale...".
  void ShowScaleDialog();
  PrintScaleDialog* ScaleDialog() const { return dialog_; }
  // "Print &Viewed Map": at the forced scale while it belongs to the view, else, once the
  // user agreed, at the scale the confirmation states. False when nothing was printed.
  bool PrintViewedMap();
  // "&Print Entire Map": the whole image fitted to the page.
  bool PrintEntireMap();
  // The view shaped like the page, as large as the screen allows, on the same centre.
  bool SizeViewToMatchPrinter();
  // The profile window's "Print".
  void PrintProfile(ProfileWindow& profile);

  // PrintScaleHost.
  PrinterSetup& Printer() override { return printer_; }
  void PageChanged() override;
  void ForceScale(long double metresPerInch) override;
  void Nudge(int zoom) override;
  int Zoom() const override;
  int MapType() const override;
  std::optional<long double> ViewedScale() const override;

  const ForcedScale& Forced() const { return forced_; }
  PrintSettings& Settings() { return settings_; }
  // The status line of the last print ("Image printed on ...") and, when it failed, why.
  const std::string& LastStatus() const { return lastStatus_; }
  const std::string& LastFailure() const { return lastFailure_; }
  // OK / Cancel questions; a message box unless replaced (unattended: Cancel).
  std::function<bool(const std::string&)> confirm;
  // The PDF file to print into, asked before each PDF job; a file dialog unless replaced.
  std::function<std::string(const std::string& last)> askPdfFile;

  void WriteSettings();

 private:
  ViewFacts Facts() const;
  std::string MapName() const;
  bool PrintMapRegion(const ImageRect& rect, long double metresPerInch);
  bool ChoosePdfFile();
  PrintProgress& Progress(const QString& heading);
  void Finish(const std::string& status, const std::string& failure);

  MapWindow& window_;
  MapView& view_;
  const maplib::Session& session_;
  const maplib::MapTable& table_;
  maplib::IniFile& ini_;
  const maplib::ViewerOptions& options_;
  AnnotationOverlay& overlay_;
  maplib::UserInterface& ui_;
  const bool& unattended_;
  PrinterSetup printer_;
  PrintSettings settings_;
  ForcedScale forced_;
  bool preview_ = false;
  QAction* previewAction_ = nullptr;
  QToolButton* previewButton_ = nullptr;
  PrintScaleDialog* dialog_ = nullptr;
  PrintingWindow* printing_ = nullptr;
  std::unique_ptr<PrintProgress> silent_;
  std::string lastStatus_, lastFailure_;
};

}  // namespace viewer
