/*
 * Builds the export dialog's controls and keeps them in step with an ExportWizardModel: a
 * control's signal writes its value into the model, the model recomputes what depends on it, and
 * the dependent boxes are rewritten from the model. While the window writes boxes from the model,
 * filling_ is raised, and the handlers that check it return early instead of feeding those values
 * back. FromModel fills every control and then calls UpdateCaptions and UpdateStats; UpdateStats
 * rewrites the size and scale boxes and then calls UpdateEnabled. Ask refills the boxes before
 * running, so presets made in the model since construction are shown.
 */
#include "viewer/export/exportwizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "viewer/qtext.h"

namespace viewer {

ExportWizard::ExportWizard(ExportWizardModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setWindowTitle("Map Export Wizard");
  setObjectName("TfExport");
  auto* layout = new QVBoxLayout(this);

  auto* whatBox = new QGroupBox("1.  Export", this);
  whatBox->setObjectName("rgWhat");
  auto* whatLayout = new QHBoxLayout(whatBox);
  viewed_ = new QRadioButton("just the Viewed map", whatBox);
  entire_ = new QRadioButton("the Entire map", whatBox);
  what_ = new QButtonGroup(this);
  // The button ids 0 and 1 are the values of settings.what, so the handler below stores the
  // toggled id as it is.
  what_->addButton(viewed_, 0);
  what_->addButton(entire_, 1);
  whatLayout->addWidget(viewed_);
  whatLayout->addWidget(entire_);
  layout->addWidget(whatBox);

  auto* toBox = new QGroupBox("2.  To", this);
  auto* toLayout = new QGridLayout(toBox);
  toClipboard_ = new QRadioButton("the Windows Clipboard (as a Bitmap)", toBox);
  toClipboard_->setObjectName("rbToClipboard");
  toFile_ = new QRadioButton("an Image File:", toBox);
  toFile_->setObjectName("fbToFile");
  file_ = new QLineEdit(toBox);
  file_->setObjectName("eOutFile");
  browse_ = new QPushButton("...", toBox);
  browse_->setObjectName("btBrowse");
  browse_->setFixedWidth(30);
  infoFile_ = new QCheckBox(toBox);
  infoFile_->setObjectName("cbFileDesc");
  worldFile_ = new QCheckBox(toBox);
  worldFile_->setObjectName("cbTFW");
  compress_ = new QCheckBox("Compress output file if possible", toBox);
  compress_->setObjectName("cbCompress");
  toLayout->addWidget(toClipboard_, 0, 0, 1, 3);
  toLayout->addWidget(toFile_, 1, 0);
  toLayout->addWidget(file_, 1, 1);
  toLayout->addWidget(browse_, 1, 2);
  toLayout->addWidget(infoFile_, 2, 1, 1, 2);
  toLayout->addWidget(worldFile_, 3, 1, 1, 2);
  toLayout->addWidget(compress_, 4, 1, 1, 2);
  layout->addWidget(toBox);

  auto* optionsBox = new QGroupBox("3.  Image Options", this);
  auto* options = new QGridLayout(optionsBox);
  annotations_ = new QCheckBox("Include Coordinate Annotations ", optionsBox);
  annotations_->setObjectName("cbIncAnnotations");
  utmGrid_ = new QCheckBox("Overlay UTM Grid Lines", optionsBox);
  utmGrid_->setObjectName("cbUTMGrid");
  latLonGrid_ = new QCheckBox("Overlay Lat/Lon Grid Lines", optionsBox);
  latLonGrid_->setObjectName("cbLLGrid");
  names_ = new QCheckBox("Include Coordinate Names", optionsBox);
  names_->setObjectName("cbIncName");
  descriptions_ = new QCheckBox("Include Coordinate Descriptions", optionsBox);
  descriptions_->setObjectName("cbIncDesc");
  notes_ = new QCheckBox("Include Coordinate Notes", optionsBox);
  notes_->setObjectName("cbIncNotes");
  // The label parts follow the map window's View menu; the boxes only show them.
  for (QCheckBox* b : {names_, descriptions_, notes_}) b->setEnabled(false);
  mapName_ = new QCheckBox("Include Source Map Name", optionsBox);
  mapName_->setObjectName("cbMapName");
  force8Bit_ = new QCheckBox("Force 8-bit Output", optionsBox);
  force8Bit_->setObjectName("cbForce8Bit");
  resample_ = new QCheckBox("Resample Output Image", optionsBox);
  resample_->setObjectName("cbResample");
  scale_ = new QLineEdit(optionsBox);
  scale_->setObjectName("eScale");
  scaleLabel_ = new QLabel("Scale:", optionsBox);
  percentLabel_ = new QLabel("%", optionsBox);
  // The four size boxes share one look; the source boxes are read-only because the source size
  // comes from the model, not from typing.
  auto box = [optionsBox](const char* name, bool readOnly) {
    auto* e = new QLineEdit(optionsBox);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    e->setMaximumWidth(90);
    return e;
  };
  sourceWidth_ = box("SourceWidth", true);
  sourceHeight_ = box("SourceHeight", true);
  finalWidth_ = box("eFinalWidth", false);
  finalHeight_ = box("eFinalHeight", false);
  scale_->setMaximumWidth(60);
  imageSize_ = new QLabel(optionsBox);
  imageSize_->setObjectName("lImageSize");
  options->addWidget(annotations_, 0, 0, 1, 2);
  options->addWidget(utmGrid_, 1, 0);
  options->addWidget(latLonGrid_, 1, 1);
  options->addWidget(names_, 2, 0);
  options->addWidget(descriptions_, 2, 1);
  options->addWidget(notes_, 3, 0);
  options->addWidget(mapName_, 4, 0);
  options->addWidget(force8Bit_, 4, 1);
  options->addWidget(resample_, 5, 0);
  auto* scaleRow = new QHBoxLayout;
  scaleRow->addWidget(scaleLabel_);
  scaleRow->addWidget(scale_);
  scaleRow->addWidget(percentLabel_);
  scaleRow->addStretch();
  options->addLayout(scaleRow, 5, 1);
  auto* sizes = new QGridLayout;
  sizes->addWidget(new QLabel("Width", optionsBox), 0, 1);
  sizes->addWidget(new QLabel("Height", optionsBox), 0, 2);
  sizes->addWidget(new QLabel("Source image (pixels):", optionsBox), 1, 0);
  sizes->addWidget(sourceWidth_, 1, 1);
  sizes->addWidget(sourceHeight_, 1, 2);
  sizes->addWidget(new QLabel("Exported image (pixels):", optionsBox), 2, 0);
  sizes->addWidget(finalWidth_, 2, 1);
  sizes->addWidget(finalHeight_, 2, 2);
  options->addLayout(sizes, 6, 0, 1, 2);
  options->addWidget(imageSize_, 7, 0, 1, 2);
  layout->addWidget(optionsBox);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Export", QDialogButtonBox::AcceptRole)->setObjectName("btExport");
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Each control writes its value into the model and the dependent boxes follow.
  connect(what_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // idToggled fires for the button turned off as well as the one turned on; only the one turned
    // on is stored.
    if (filling_ || !on) return;
    model_.settings.what = id;
    // The source size changed with the choice, so the output boxes are recomputed from the scale
    // before UpdateStats shows them.
    model_.ScaleEdited();
    UpdateStats();
  });
  connect(toFile_, &QRadioButton::toggled, this, [this](bool on) {
    if (filling_) return;
    // The clipboard button is the other one of the pair, so its state is the negation of this one.
    model_.settings.toClipboard = !on;
    UpdateEnabled();
  });
  connect(file_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (filling_) return;
    model_.settings.filename = FromQt(text);
    UpdateCaptions();
  });
  connect(browse_, &QPushButton::clicked, this, &ExportWizard::Browse);
  connect(infoFile_, &QCheckBox::toggled, this, [this](bool on) { model_.settings.infoFile = on; });
  connect(worldFile_, &QCheckBox::toggled, this, [this](bool on) { model_.settings.worldFile = on; });
  // clicked, unlike toggled, is not emitted by FromModel's setChecked, so the warning appears only
  // when the user ticks the box, and isVisible keeps it quiet when the window is not shown.
  connect(compress_, &QCheckBox::clicked, this, [this](bool on) {
    model_.settings.compress = on;
    if (on && isVisible())
      QMessageBox::information(this, windowTitle(),
                               "Many image viewing programs have problems with some compression methods. If you can "
                               "not view the generated image, try unchecking the compression option.");
  });
  connect(annotations_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    model_.includeAnnotations = on;
    UpdateStats();
  });
  connect(utmGrid_, &QCheckBox::toggled, this, [this](bool on) { model_.utmGrid = on; });
  connect(latLonGrid_, &QCheckBox::toggled, this, [this](bool on) { model_.settings.latLonGrid = on; });
  connect(mapName_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    model_.settings.mapName = on;
    UpdateStats();
  });
  connect(force8Bit_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    model_.force8Bit = on;
    UpdateStats();
  });
  connect(resample_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    model_.settings.resample = on;
    // Turning resampling on sizes the output from the scale box; turning it off is left to the
    // model's UpdateStats, which puts the source size into the output boxes.
    if (on) model_.ScaleEdited();
    UpdateStats();
  });
  // The output boxes follow the scale as it is typed; the scale follows an output box
  // once its number is finished (Enter or leaving the box), so that a box is never
  // rewritten under the user's fingers.
  connect(scale_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Only the output boxes are rewritten from the scale here; the scale box keeps the text being
    // typed until editing ends.
    model_.scaleText = FromQt(text);
    model_.ScaleEdited();
    filling_ = true;
    finalWidth_->setText(ToQt(model_.finalWidthText));
    finalHeight_->setText(ToQt(model_.finalHeightText));
    filling_ = false;
    UpdateStats();
  });
  connect(scale_, &QLineEdit::editingFinished, this, [this] {
    // Normalising to one decimal waits for the end of editing, so a half-typed number such as "5."
    // is not rewritten while it is typed.
    model_.ScaleLeft();
    scale_->setText(ToQt(model_.scaleText));
  });
  connect(finalWidth_, &QLineEdit::editingFinished, this, [this] {
    // setText clears the modified flag, so a box written only by the program does not recompute
    // the scale when left; clearing the flag here keeps Enter followed by leaving the box from
    // applying the same edit twice.
    if (!finalWidth_->isModified()) return;
    finalWidth_->setModified(false);
    model_.finalWidthText = FromQt(finalWidth_->text());
    model_.WidthEdited();
    UpdateStats();
  });
  connect(finalHeight_, &QLineEdit::editingFinished, this, [this] {
    if (!finalHeight_->isModified()) return;
    finalHeight_->setModified(false);
    model_.finalHeightText = FromQt(finalHeight_->text());
    model_.HeightEdited();
    UpdateStats();
  });
  // The first fill runs after every connection exists, with filling_ guarding the handlers that
  // check it.
  FromModel();
}

void ExportWizard::FromModel() {
  // Without the flag, checking a radio button or box here would run its handler and recompute the
  // model from controls that are not yet filled.
  filling_ = true;
  const ExportSettings& s = model_.settings;
  (s.what == 1 ? entire_ : viewed_)->setChecked(true);
  (s.toClipboard ? toClipboard_ : toFile_)->setChecked(true);
  file_->setText(ToQt(s.filename));
  infoFile_->setChecked(s.infoFile);
  worldFile_->setChecked(s.worldFile);
  compress_->setChecked(s.compress);
  annotations_->setChecked(model_.includeAnnotations);
  utmGrid_->setChecked(model_.utmGrid);
  latLonGrid_->setChecked(s.latLonGrid);
  names_->setChecked(model_.names);
  descriptions_->setChecked(model_.descriptions);
  notes_->setChecked(model_.notes);
  mapName_->setChecked(s.mapName);
  force8Bit_->setChecked(model_.force8Bit);
  resample_->setChecked(s.resample);
  scale_->setText(ToQt(model_.scaleText));
  filling_ = false;
  // Captions and statistics run after the flag is cleared; UpdateStats raises it again around its
  // own writes.
  UpdateCaptions();
  UpdateStats();
}

void ExportWizard::Refresh() { FromModel(); }

void ExportWizard::UpdateStats() {
  // The model first settles the output size (the source size when resampling is off); the boxes
  // are then written from it.
  model_.UpdateStats();
  filling_ = true;
  sourceWidth_->setText(QString::number(model_.SourceWidth()));
  sourceHeight_->setText(QString::number(model_.SourceHeight()));
  finalWidth_->setText(ToQt(model_.finalWidthText));
  finalHeight_->setText(ToQt(model_.finalHeightText));
  scale_->setText(ToQt(model_.scaleText));
  filling_ = false;
  imageSize_->setText(ToQt(model_.MemoryText()));
  UpdateEnabled();
}

void ExportWizard::UpdateEnabled() {
  const bool resample = model_.settings.resample;
  // Without resampling the scale row is hidden, while the output boxes stay visible but disabled,
  // showing the source size.
  for (QWidget* w : std::initializer_list<QWidget*>{scale_, scaleLabel_, percentLabel_}) w->setVisible(resample);
  scale_->setEnabled(resample);
  finalWidth_->setEnabled(resample);
  finalHeight_->setEnabled(resample);
  const bool toFile = !model_.settings.toClipboard;
  for (QWidget* w : std::initializer_list<QWidget*>{file_, browse_, infoFile_, worldFile_, compress_})
    w->setEnabled(toFile);
  // The grid overlays belong to the annotations, so they are enabled only while annotations are
  // included.
  utmGrid_->setEnabled(model_.includeAnnotations);
  latLonGrid_->setEnabled(model_.includeAnnotations);
}

void ExportWizard::UpdateCaptions() {
  infoFile_->setText(ToQt(model_.InfoFileCaption()));
  worldFile_->setText(ToQt(model_.WorldFileCaption()));
}

void ExportWizard::Browse() {
  const QFileInfo current(ToQt(model_.settings.filename));
  const QStringList filters = QString(kExportFileFilter).split(";;");
  // ExportFilterIndex is 1-based and the list 0-based; value() gives an empty string for an index
  // outside the list.
  const int index = ExportFilterIndex(model_.settings.filename);
  QString selected = filters.value(index - 1);
  const QString chosen =
      QFileDialog::getSaveFileName(this, "Export Filename", current.absoluteFilePath(), kExportFileFilter, &selected);
  // Cancelling gives an empty name; the current file name is kept.
  if (chosen.isEmpty()) return;
  // indexOf gives -1 for a filter not in the list, passed on as 0. Setting the text fires
  // textChanged, which stores the name in the model and updates the captions.
  file_->setText(ToQt(WithFilterExtension(FromQt(chosen), static_cast<int>(filters.indexOf(selected)) + 1)));
}

bool ExportWizard::Ask(const QString& title) {
  setWindowTitle(title);
  // Each control writes into the model as it changes, so the model holds the user's edits after
  // Cancel as well; only the returned value tells the two apart.
  FromModel();
  return exec() == QDialog::Accepted;
}

}  // namespace viewer
