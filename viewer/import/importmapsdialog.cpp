/*
 * Builds the import window and hands back what the user chose. The constructor lays out a file
 * list with Add and Remove, a folder line with Browse, a map-set list, a series list and a trim
 * box, then wires each control. Every action that can change the file count or the folder ends in
 * UpdateOk, which keeps Import enabled only while at least one file is listed and the folder is
 * not blank. Choices reads the controls once, after the dialog closes, into an ImportMapsChoices.
 */
#include "viewer/import/importmapsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "maplib/mapsettable.h"
#include "viewer/qtext.h"

namespace viewer {

ImportMapsDialog::ImportMapsDialog(QWidget* parent, const QString& folder, const QString& code) : QDialog(parent) {
  setWindowTitle("Import Maps");
  auto* layout = new QVBoxLayout(this);
  files_ = new QListWidget(this);
  files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* add = new QPushButton("&Add Scans...", this);
  auto* remove = new QPushButton("&Remove", this);
  auto* fileButtons = new QHBoxLayout;
  fileButtons->addWidget(add);
  fileButtons->addWidget(remove);
  fileButtons->addStretch();
  layout->addWidget(files_);
  layout->addLayout(fileButtons);

  auto* form = new QFormLayout;
  folder_ = new QLineEdit(folder, this);
  auto* browse = new QPushButton("&Browse...", this);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder_);
  folderRow->addWidget(browse);
  form->addRow("Map set folder:", folderRow);
  code_ = new QComboBox(this);
  const maplib::MapSetTable mapSets;
  // Only rows whose code MapSetCodeOf accepts are offered. Each item's data is the bare code,
  // which is what findData below and Choices read back.
  for (const maplib::MapSetRow& row : mapSets.Rows())
    if (mapimport::MapSetCodeOf(row.Code)) code_->addItem(ToQt(row.Code + "  " + row.Name), ToQt(row.Code));
  // A preset code that is not offered leaves the list on its first item.
  if (const int i = code_->findData(code); i >= 0) code_->setCurrentIndex(i);
  form->addRow("Map set:", code_);
  series_ = new QComboBox(this);
  // The data is the enum as an int; Choices casts it back, so the two must stay in step.
  series_->addItem("From the map's size", static_cast<int>(mapimport::MapSeries::Auto));
  series_->addItem("1:24,000", static_cast<int>(mapimport::MapSeries::Quad24K));
  series_->addItem("1:63,360 (Alaska)", static_cast<int>(mapimport::MapSeries::Alaska63K));
  series_->addItem("1:100,000", static_cast<int>(mapimport::MapSeries::Series100K));
  series_->addItem("1:250,000", static_cast<int>(mapimport::MapSeries::Series250K));
  form->addRow("Series:", series_);
  trim_ = new QCheckBox("&Trim the collar to the neatline", this);
  form->addRow("", trim_);
  layout->addLayout(form);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText("&Import");
  layout->addWidget(buttons);

  connect(add, &QPushButton::clicked, this, &ImportMapsDialog::ChooseFiles);
  connect(remove, &QPushButton::clicked, this, [this] {
    // Deleting a list item takes it out of the list. Removal fires no signal that UpdateOk listens
    // to, so it is called by hand.
    qDeleteAll(files_->selectedItems());
    UpdateOk();
  });
  connect(browse, &QPushButton::clicked, this, &ImportMapsDialog::ChooseFolder);
  // textChanged also fires for the setText in ChooseFolder, so browsing updates the button too.
  connect(folder_, &QLineEdit::textChanged, this, &ImportMapsDialog::UpdateOk);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(560, 420);
  // Run once at the end so Import starts disabled while the list is empty.
  UpdateOk();
}

void ImportMapsDialog::AddFiles(const QStringList& files) {
  for (const QString& f : files)
    if (files_->findItems(f, Qt::MatchExactly).isEmpty()) files_->addItem(f);
  UpdateOk();
}

void ImportMapsDialog::ChooseFiles() {
  // A cancelled chooser returns an empty list, which adds nothing.
  AddFiles(QFileDialog::getOpenFileNames(
      this, "Georeferenced Scans", QString(),
      "Georeferenced rasters (*.tif *.tiff *.TIF *.jpg *.jpeg *.png *.img *.jp2 *.pdf *.ecw *.sid);;All files (*)"));
}

void ImportMapsDialog::ChooseFolder() {
  const QString dir = QFileDialog::getExistingDirectory(this, "Map Set Folder", folder_->text());
  // An empty result means the chooser was cancelled, so the folder typed earlier stays.
  if (!dir.isEmpty()) folder_->setText(dir);
}

// Trimmed, so a folder made only of spaces counts as blank.
void ImportMapsDialog::UpdateOk() { ok_->setEnabled(files_->count() > 0 && !folder_->text().trimmed().isEmpty()); }

ImportMapsChoices ImportMapsDialog::Choices() const {
  ImportMapsChoices c;
  for (int i = 0; i < files_->count(); ++i) c.files << files_->item(i)->text();
  // Trimmed the same way UpdateOk checks it, so an accepted dialog never returns a blank folder.
  c.mapSetFolder = folder_->text().trimmed();
  c.code = code_->currentData().toString();
  c.options.series = static_cast<mapimport::MapSeries>(series_->currentData().toInt());
  c.options.trimCollar = trim_->isChecked();
  return c;
}

}  // namespace viewer
