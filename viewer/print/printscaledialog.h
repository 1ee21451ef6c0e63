#pragma once
// "Set Printed Map Scale": the printer, the page orientation, the copies, and the scale
// forced on the view (the buttons of the map's series, a custom scale, the nudge
// control), with the resulting printed scale. The map window does the forcing; this
// window holds the controls.
#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "viewer/print/printjob.h"
#include "viewer/print/printscale.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace viewer {

// What the window asks of the map window.
class PrintScaleHost {
 public:
  virtual ~PrintScaleHost() = default;
  virtual PrinterSetup& Printer() = 0;
  // The page changed (printer, orientation): the view takes its shape again.
  virtual void PageChanged() = 0;
  virtual void ForceScale(long double metresPerInch) = 0;
  // The nudge control: the view's zoom, then its printed scale forced.
  virtual void Nudge(int zoom) = 0;
  virtual int Zoom() const = 0;
  virtual int MapType() const = 0;
  virtual std::optional<long double> ViewedScale() const = 0;
};

class PrintScaleDialog : public QDialog {
  Q_OBJECT
 public:
  PrintScaleDialog(PrintScaleHost& host, PrintSettings& settings, QWidget* parent = nullptr);

  // Shows the scale buttons of the map's series and the present state.
  void Open();
  // The result box, the orientation and the nudge control follow the printer and view.
  void Refresh();
  std::vector<std::string> ResultLines() const;
  // Messages (a custom scale that is not a number, the high-definition warning); a
  // message box unless replaced.
  std::function<void(const std::string&)> showMessage;
  // The printer's own set-up dialog; QPrintDialog unless replaced.
  std::function<bool(QPrinter&)> setupPrinter;

 private:
  void ChooseScale(long double metresPerInch);
  void SetCustomScale();
  void CopiesEdited();
  void HighDefinitionToggled(bool on);

  PrintScaleHost& host_;
  PrintSettings& settings_;
  QPushButton* printerButton_;
  QLabel* printerName_;
  QRadioButton* portrait_;
  QRadioButton* landscape_;
  QLineEdit* copies_;
  QGroupBox* scaleGroup_;
  std::vector<QPushButton*> scaleButtons_;
  std::vector<long double> scaleValues_;
  QSpinBox* nudge_;
  QPushButton* customButton_;
  QWidget* customBox_;
  QLineEdit* customValue_;
  QComboBox* customUnit_;
  QCheckBox* highDefinition_;
  QCheckBox* includeCaption_;
  QLabel* result_;
};

}  // namespace viewer
