#pragma once
// "Import Maps": the scans to bring in, the map set to take them, the series and the
// collar. Holds the controls only; ImportMapsCommand runs the import.
#include <QDialog>
#include <QStringList>

#include "mapimport/mapimporter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace viewer {

struct ImportMapsChoices {
  QStringList files;
  QString mapSetFolder;
  QString code;
  mapimport::ImportOptions options;
};

class ImportMapsDialog : public QDialog {
  Q_OBJECT
 public:
  // `folder` and `code` preset the map set (the one open in the viewer).
  ImportMapsDialog(QWidget* parent, const QString& folder, const QString& code);
  ImportMapsChoices Choices() const;
  // For tests and the file chooser: the list of files.
  void AddFiles(const QStringList& files);
  QPushButton* OkButton() const { return ok_; }

 private:
  void ChooseFiles();
  void ChooseFolder();
  void UpdateOk();

  QListWidget* files_;
  QLineEdit* folder_;
  QComboBox* code_;
  QComboBox* series_;
  QCheckBox* trim_;
  QPushButton* ok_;
};

}  // namespace viewer
