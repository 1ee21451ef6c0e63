/*
 * A modeless dialog for setting the printer, the page orientation, the number of copies and a
 * forced scale, with the resulting printed scale shown beside them. Each control writes straight
 * to the host, through its printer and its ForceScale, Nudge and PageChanged calls, or to the
 * shared PrintSettings, and then Refresh reads the printer name, orientation, zoom and result text
 * back from the host. Open has to run before the scale buttons are used, because it fills the
 * values they read. Messages and the printer setup step go through replaceable function members.
 */
#include "viewer/print/printscaledialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/numtext.h"
#include "viewer/qtext.h"

namespace viewer {

PrintScaleDialog::PrintScaleDialog(PrintScaleHost& host, PrintSettings& settings, QWidget* parent)
    : QDialog(parent), host_(host), settings_(settings) {
  setObjectName("PrintScale");
  setWindowTitle("Set Printed Map Scale");
  // By default the message is a message box, and printer setup runs the system print dialog, which
  // edits the QPrinter in place and reports whether the user accepted.
  showMessage = [this](const std::string& text) { QMessageBox::information(this, "Cartavo", ToQt(text)); };
  setupPrinter = [this](QPrinter& printer) {
    QPrintDialog d(&printer, this);
    return d.exec() == QDialog::Accepted;
  };
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  layout->addLayout(left);

  printerButton_ = new QPushButton("1. Select, Setup &Printer...", this);
  printerName_ = new QLabel(this);
  left->addWidget(printerButton_);
  left->addWidget(printerName_);

  auto* orientation = new QGroupBox("2. Printed Page Orientation", this);
  auto* ol = new QHBoxLayout(orientation);
  portrait_ = new QRadioButton("Portrait", orientation);
  landscape_ = new QRadioButton("Landscape", orientation);
  ol->addWidget(portrait_);
  ol->addWidget(landscape_);
  left->addWidget(orientation);

  auto* copiesRow = new QHBoxLayout;
  copiesRow->addWidget(new QLabel("Number of Copies", this));
  copies_ = new QLineEdit("1", this);
  copies_->setMaximumWidth(60);
  copiesRow->addWidget(copies_);
  copiesRow->addStretch();
  left->addLayout(copiesRow);

  scaleGroup_ = new QGroupBox("3. Force Printed Map Scale To", this);
  auto* sl = new QVBoxLayout(scaleGroup_);
  for (int i = 0; i < 5; ++i) {
    auto* b = new QPushButton(scaleGroup_);
    sl->addWidget(b);
    scaleButtons_.push_back(b);
    // Each button reads scaleValues_ at click time by its index, so Open can relabel and revalue
    // the buttons without reconnecting them.
    connect(b, &QPushButton::clicked, this, [this, i] { ChooseScale(scaleValues_[static_cast<size_t>(i)]); });
  }
  auto* nudgeRow = new QHBoxLayout;
  nudgeRow->addWidget(new QLabel("Nudge Scale", scaleGroup_));
  nudge_ = new QSpinBox(scaleGroup_);
  nudge_->setObjectName("NudgeScale");
  // The spin box holds the view's zoom percent, which Refresh sets from the host; QSpinBox clamps
  // a zoom outside 5 to 400 to this range.
  nudge_->setRange(5, 400);
  nudge_->setSuffix(" %");
  nudgeRow->addWidget(nudge_);
  sl->addLayout(nudgeRow);
  customButton_ = new QPushButton("&Custom Scale...", scaleGroup_);
  sl->addWidget(customButton_);
  customBox_ = new QWidget(scaleGroup_);
  auto* cl = new QHBoxLayout(customBox_);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->addWidget(new QLabel("1 inch =", customBox_));
  customValue_ = new QLineEdit(customBox_);
  customUnit_ = new QComboBox(customBox_);
  customUnit_->addItems({"Feet", "Meters", "Miles"});
  auto* set = new QPushButton("&Set", customBox_);
  cl->addWidget(customValue_);
  cl->addWidget(customUnit_);
  cl->addWidget(set);
  customBox_->hide();
  sl->addWidget(customBox_);
  left->addWidget(scaleGroup_);

  highDefinition_ = new QCheckBox("Use &High Definition Print Driver", this);
  includeCaption_ = new QCheckBox("Include &Map Name and Scale on printed maps", this);
  left->addWidget(highDefinition_);
  left->addWidget(includeCaption_);
  auto* close = new QPushButton("&Close", this);
  left->addWidget(close, 0, Qt::AlignRight);

  auto* resultBox = new QGroupBox("Resulting \"Print Viewed Map\" Scale", this);
  auto* rl = new QVBoxLayout(resultBox);
  result_ = new QLabel(resultBox);
  result_->setObjectName("Result");
  result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  result_->setMinimumWidth(260);
  rl->addWidget(result_);
  layout->addWidget(resultBox);

  connect(printerButton_, &QPushButton::clicked, this, [this] {
    // The host is only told the page changed when the print dialog is accepted, but the dialog
    // refreshes either way.
    if (setupPrinter(host_.Printer().Printer())) host_.PageChanged();
    Refresh();
  });
  connect(portrait_, &QRadioButton::clicked, this, [this] {
    host_.Printer().SetLandscape(false);
    host_.PageChanged();
    Refresh();
  });
  connect(landscape_, &QRadioButton::clicked, this, [this] {
    host_.Printer().SetLandscape(true);
    host_.PageChanged();
    Refresh();
  });
  connect(copies_, &QLineEdit::editingFinished, this, &PrintScaleDialog::CopiesEdited);
  // Refresh sets this value under a QSignalBlocker, so showing the host's zoom does not feed back
  // into Nudge.
  connect(nudge_, &QSpinBox::valueChanged, this, [this](int zoom) {
    host_.Nudge(zoom);
    Refresh();
  });
  connect(customButton_, &QPushButton::clicked, this, [this] {
    // The box starts from the stored custom scale and unit, not from what was last typed and
    // rejected.
    customValue_->setText(ToQt(settings_.customScale));
    customUnit_->setCurrentIndex(static_cast<int>(settings_.customUnit));
    customBox_->show();
  });
  connect(set, &QPushButton::clicked, this, &PrintScaleDialog::SetCustomScale);
  connect(highDefinition_, &QCheckBox::toggled, this, &PrintScaleDialog::HighDefinitionToggled);
  // No Refresh is needed here, because the result lines do not depend on the caption setting.
  connect(includeCaption_, &QCheckBox::toggled, this, [this](bool on) { settings_.includeNameAndScale = on; });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void PrintScaleDialog::Open() {
  const std::vector<PrintScaleChoice> choices = PrintScaleChoices(host_.MapType());
  scaleValues_.clear();
  for (size_t i = 0; i < scaleButtons_.size() && i < choices.size(); ++i) {
    scaleButtons_[i]->setText(choices[i].caption);
    scaleValues_.push_back(choices[i].metresPerInch);
  }
  {
    // The blockers stop HighDefinitionToggled from firing, so loading a stored "on" does not show
    // the warning again.
    const QSignalBlocker a(highDefinition_), b(includeCaption_);
    highDefinition_->setChecked(settings_.highDefinition);
    includeCaption_->setChecked(settings_.includeNameAndScale);
  }
  copies_->setText(QString::number(host_.Printer().Copies()));
  customBox_->hide();
  Refresh();
  show();
  raise();
}

void PrintScaleDialog::Refresh() {
  PrinterSetup& printer = host_.Printer();
  printerName_->setText(ToQt(printer.Name()));
  {
    // Signals are blocked so that showing the current state does not trigger the clicked or
    // valueChanged handlers, which would call the host again.
    const QSignalBlocker a(portrait_), b(landscape_), c(nudge_);
    (printer.Landscape() ? landscape_ : portrait_)->setChecked(true);
    nudge_->setValue(host_.Zoom());
  }
  QString text;
  for (const std::string& line : ResultLines()) text += ToQt(line) + "\n";
  // trimmed drops the newline after the last line.
  result_->setText(text.trimmed());
}

std::vector<std::string> PrintScaleDialog::ResultLines() const {
  return viewer::ResultBoxLines(host_.ViewedScale(), host_.Printer().Facts(), settings_.highDefinition);
}

void PrintScaleDialog::ChooseScale(long double metresPerInch) {
  host_.ForceScale(metresPerInch);
  Refresh();
}

void PrintScaleDialog::SetCustomScale() {
  // The text and unit are saved before they are checked, so a rejected entry still comes back the
  // next time the box opens; on error the box stays open.
  settings_.customScale = FromQt(customValue_->text());
  // The combo's items are listed in the enum's order (Feet, Meters, Miles), so the index converts
  // directly.
  settings_.customUnit = static_cast<CustomUnit>(customUnit_->currentIndex());
  std::string error;
  const std::optional<long double> s = CustomScaleToMetres(settings_.customScale, settings_.customUnit, error);
  if (!s) {
    showMessage(error);
    return;
  }
  ChooseScale(*s);
  customBox_->hide();
}

void PrintScaleDialog::CopiesEdited() {
  QString t = copies_->text();
  // Commas are stripped first, so "1,000" becomes 1000. Text that does not parse, or a count below
  // 1, leaves the printer's copies unchanged.
  t.remove(',');
  int n = 0;
  if (common::ParseInt(FromQt(t.trimmed()), n) && n > 0) host_.Printer().SetCopies(n);
  // The field is always rewritten from the printer, so it shows the count the printer actually
  // holds.
  copies_->setText(QString::number(host_.Printer().Copies()));
}

void PrintScaleDialog::HighDefinitionToggled(bool on) {
  settings_.highDefinition = on;
  Refresh();
  // The warning comes after Refresh, so the result box already shows the larger high-definition
  // job size.
  if (on) showMessage(kHighDefinitionWarning);
}

}  // namespace viewer
