#pragma once
// "Map Export Wizard": what to export, where to, and the picture's options. The boxes
// show and edit an ExportWizardModel, which holds the rules; the window holds the
// controls and their wiring.
#include <QDialog>

#include "viewer/export/exportplan.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace viewer {

class ExportWizard : public QDialog {
  Q_OBJECT
 public:
  explicit ExportWizard(ExportWizardModel& model, QWidget* parent = nullptr);

  // Shows the model's state, runs the dialog and keeps what the user chose in the model;
  // true for "Export".
  bool Ask(const QString& title = "Map Export Wizard");
  // The boxes from the model (when not shown through Ask, as in tests).
  void Refresh();

 private:
  void FromModel();
  void UpdateStats();
  void UpdateEnabled();
  void UpdateCaptions();
  void Browse();

  ExportWizardModel& model_;
  bool filling_ = false;  // the boxes are being written from the model
  QButtonGroup* what_;
  QRadioButton *viewed_, *entire_, *toClipboard_, *toFile_;
  QLineEdit* file_;
  QPushButton* browse_;
  QCheckBox *infoFile_, *worldFile_, *compress_;
  QCheckBox *annotations_, *utmGrid_, *latLonGrid_, *names_, *descriptions_, *notes_;
  QCheckBox *mapName_, *force8Bit_, *resample_;
  QLineEdit *scale_, *sourceWidth_, *sourceHeight_, *finalWidth_, *finalHeight_;
  QLabel *scaleLabel_, *percentLabel_, *imageSize_;
};

}  // namespace viewer
