/*
 * Puts the ToolDialogs questions on the screen with Qt. Each dialog method builds a modal QDialog
 * on the stack over parent_, runs exec(), reads its widgets and returns std::nullopt when the
 * dialog is not accepted. Widgets created as the dialog's children are destroyed with it when the
 * method returns. Text shown or typed passes through ToQString and FromQString between
 * Windows-1252 bytes and Qt's Unicode, while chosen file paths come back as UTF-8 from
 * toStdString. Message boxes reduce their answer to a bool.
 */
#include "gps/windows/tooldialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/text1252.h"

namespace gps {

// Converts by way of UTF-8: the 1252 bytes are first turned into UTF-8, which fromStdString then
// reads.
QString ToQString(const std::string& text1252) { return QString::fromStdString(common::Utf8From1252(text1252)); }

// The reverse path: toStdString yields UTF-8, which is then brought back to Windows-1252 bytes.
std::string FromQString(const QString& text) { return common::Cp1252FromUtf8(text.toStdString()); }

namespace {

// Wires the OK and Cancel buttons to accept and reject, so exec() returns QDialog::Accepted only
// after OK. The box is a child of dialog, but the caller still has to add it to a layout.
QDialogButtonBox* OkCancel(QDialog& dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

// An empty file name is how the Qt file dialogs report cancelling. The chosen filter is found by
// its position in filters split on ";;": with "PNG (*.png);;TIF (*.tif)" and "TIF (*.tif)" chosen,
// the index is 1. A filter not in the list gives 0.
std::optional<FileChoice> Chosen(const QString& file, const QString& filter, const QString& filters) {
  if (file.isEmpty()) return std::nullopt;
  const int index = static_cast<int>(filters.split(";;").indexOf(filter));
  return FileChoice{file.toStdString(), index < 0 ? 0 : index};
}

}  // namespace

std::optional<FileChoice> QtToolDialogs::OpenFile(const QString& title, const std::string& start,
                                                  const QString& filters) {
  QString filter;
  // The static dialog writes the filter the user picked into filter, which Chosen turns into an
  // index.
  const QString file = QFileDialog::getOpenFileName(parent_, title, QString::fromStdString(start), filters, &filter);
  return Chosen(file, filter, filters);
}

std::optional<FileChoice> QtToolDialogs::SaveFile(const QString& title, const std::string& start,
                                                  const QString& filters, const QString& defaultSuffix) {
  // A dialog object is used instead of the static getter so that a default suffix can be set. A
  // name typed without an extension gets defaultSuffix appended.
  QFileDialog dialog(parent_, title, QString::fromStdString(start), filters);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  // An accepted dialog with no selected file is treated like cancelling, so first() below never
  // runs on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return Chosen(dialog.selectedFiles().first(), dialog.selectedNameFilter(), filters);
}

std::optional<SaveWaypointsChoice> QtToolDialogs::AskSaveWaypoints(bool fileExists) {
  QDialog dialog(parent_);
  dialog.setWindowTitle("Save Waypoints");
  auto* layout = new QVBoxLayout(&dialog);
  auto* group = new QGroupBox("Save Coordinates as", &dialog);
  auto* groupLayout = new QVBoxLayout(group);
  auto* individual = new QRadioButton("Individual Waypoints", group);
  auto* route = new QRadioButton("Connected Route of Waypoints", group);
  individual->setChecked(true);
  groupLayout->addWidget(individual);
  groupLayout->addWidget(route);
  // Without an existing file the box is disabled and unchecked; with one it starts checked.
  auto* append = new QCheckBox("Append to Existing", &dialog);
  append->setEnabled(fileExists);
  append->setChecked(fileExists);
  layout->addWidget(group);
  layout->addWidget(append);
  layout->addWidget(OkCancel(dialog));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Append is reported only while the box is enabled, so it is false whenever fileExists was
  // false.
  return SaveWaypointsChoice{route->isChecked(), append->isEnabled() && append->isChecked()};
}

std::optional<GpsLoadChoice> QtToolDialogs::AskLoadFromGps() {
  QDialog dialog(parent_);
  dialog.setWindowTitle("Load Coordinates From GPS");
  auto* layout = new QVBoxLayout(&dialog);
  // The three buttons share the dialog as parent, so Qt keeps them mutually exclusive. Their order
  // matches the Kind values 0, 1 and 2 used below.
  QRadioButton* kinds[3] = {new QRadioButton("Waypoint List", &dialog), new QRadioButton("Route List", &dialog),
                            new QRadioButton("Track List", &dialog)};
  for (auto* k : kinds) layout->addWidget(k);
  kinds[0]->setChecked(true);
  auto* numberLabel = new QLabel("Read Route Number", &dialog);
  auto* number = new QSpinBox(&dialog);
  // Route and track numbers run from 1 to 25; the spin box starts at 1.
  number->setRange(1, 25);
  layout->addWidget(numberLabel);
  layout->addWidget(number);
  // Captures the locals by reference, which holds only while this function runs. exec() below
  // keeps it running for as long as the dialog can emit toggled.
  const auto update = [&] {
    numberLabel->setText(kinds[2]->isChecked() ? "Read Track Number" : "Read Route Number");
    // A waypoint list takes no number, so the label and the spin box are greyed out while the
    // first button is checked.
    numberLabel->setEnabled(!kinds[0]->isChecked());
    number->setEnabled(!kinds[0]->isChecked());
  };
  // Connected with the dialog as context, so the connections end with it. The call after sets the
  // controls for the initially checked button before the dialog opens.
  for (auto* k : kinds) QObject::connect(k, &QRadioButton::toggled, &dialog, update);
  update();
  layout->addWidget(OkCancel(dialog));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  GpsLoadChoice c;
  c.What = kinds[1]->isChecked()   ? GpsLoadChoice::Route
           : kinds[2]->isChecked() ? GpsLoadChoice::Track
                                   : GpsLoadChoice::Waypoints;
  // The spin box's value is returned for every kind, including a waypoint list.
  c.Number = number->value();
  return c;
}

std::optional<GpsSaveChoice> QtToolDialogs::AskSaveToGps() {
  QDialog dialog(parent_);
  dialog.setWindowTitle("Save Coordinates To GPS");
  auto* layout = new QVBoxLayout(&dialog);
  auto* waypoints = new QRadioButton("Waypoint List", &dialog);
  auto* route = new QRadioButton("Route List", &dialog);
  waypoints->setChecked(true);
  // Created without a parent; addLayout below makes layout its owner.
  auto* form = new QFormLayout;
  auto* number = new QSpinBox(&dialog);
  number->setRange(1, 25);
  auto* name = new QLineEdit(&dialog);
  form->addRow("Route Number", number);
  form->addRow("Route Name", name);
  layout->addWidget(waypoints);
  layout->addWidget(route);
  layout->addLayout(form);
  const auto update = [&] {
    number->setEnabled(route->isChecked());
    name->setEnabled(route->isChecked());
  };
  // Only route's toggled is connected: the two buttons are exclusive, so any change of choice also
  // toggles route.
  QObject::connect(route, &QRadioButton::toggled, &dialog, update);
  update();
  layout->addWidget(OkCancel(dialog));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Number and name are read even when the waypoint list was chosen; AsRoute tells the caller
  // whether they apply.
  return GpsSaveChoice{route->isChecked(), number->value(), FromQString(name->text())};
}

std::optional<EditFields> QtToolDialogs::EditCoordinate(const EditFields& fields) {
  QDialog dialog(parent_);
  dialog.setWindowTitle("Edit Coordinate");
  auto* form = new QFormLayout(&dialog);
  auto* location = new QLineEdit(ToQString(fields.Location), &dialog);
  auto* name = new QLineEdit(ToQString(fields.Name), &dialog);
  // Names longer than six characters cannot be typed here.
  name->setMaxLength(6);
  auto* description = new QLineEdit(ToQString(fields.Description), &dialog);
  auto* notes = new QLineEdit(ToQString(fields.Notes), &dialog);
  auto* line = new QComboBox(&dialog);
  // The item order gives the indices LineChoice carries: 0 off, 1 on, 2 begin.
  line->addItems({"Line Off", "Line ON", "Line Begin"});
  line->setCurrentIndex(fields.LineChoice);
  form->addRow("Location", location);
  form->addRow("Name", name);
  form->addRow("Description", description);
  form->addRow("Notes", notes);
  form->addRow("Line ", line);
  form->addRow(OkCancel(dialog));
  // A fixed width of 420 pixels leaves room for long texts; the height stays what the layout asks
  // for.
  dialog.resize(420, dialog.sizeHint().height());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return EditFields{FromQString(location->text()), FromQString(name->text()), FromQString(description->text()),
                    FromQString(notes->text()), line->currentIndex()};
}

void QtToolDialogs::Error(const std::string& text) { QMessageBox::critical(parent_, "Error", ToQString(text)); }

void QtToolDialogs::Information(const std::string& text) {
  QMessageBox::information(parent_, "Information", ToQString(text));
}

// Closing the box without choosing counts as Cancel, so only an explicit Yes returns true.
bool QtToolDialogs::YesCancel(const std::string& text) {
  return QMessageBox::question(parent_, "Confirm", ToQString(text), QMessageBox::Yes | QMessageBox::Cancel) ==
         QMessageBox::Yes;
}

// Shown as a critical box titled Error; only Retry gives true.
bool QtToolDialogs::RetryCancel(const std::string& text) {
  return QMessageBox::critical(parent_, "Error", ToQString(text), QMessageBox::Retry | QMessageBox::Cancel) ==
         QMessageBox::Retry;
}

}  // namespace gps
