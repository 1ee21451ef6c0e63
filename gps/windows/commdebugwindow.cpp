/*
 * Shows a GpsDriver's link counters, its log and its recent NMEA lines, and lets the user switch
 * NMEA and driver logging, reset the error counts, and clear or save the log. The constructor
 * builds the widgets, ties both checkboxes straight to driver fields, routes driver_.Status into
 * the status bar and restores the window's place from kSection. A 750 ms timer then calls
 * UpdateDisplays, which reads driver_.Counters, LogLines and NmeaMemo and rewrites a widget only
 * when its text changed. Counter boxes are found by caption in counters_, so the captions used in
 * the constructor and in UpdateDisplays must match exactly.
 */
#include "gps/windows/commdebugwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "geodesy/numberformat.h"
#include "gps/gpsdriver.h"
#include "maplib/inifile.h"
#include "maplib/safewrite.h"

namespace gps {
namespace {

// Settings section for every key this window reads and writes.
constexpr char kSection[] = "_GPSDebug";
constexpr int kDesignWidth = 560, kDesignHeight = 560;

std::string Grouped(uint32_t n) { return geodesy::FormatGrouped(0, static_cast<long double>(n)); }

// Lines joined by '\n' with none after the last; an empty deque gives an empty string.
QString Joined(const std::deque<std::string>& lines) {
  QString text;
  for (const std::string& l : lines) {
    if (!text.isEmpty()) text += '\n';
    text += QString::fromStdString(l);
  }
  return text;
}

QPlainTextEdit* Memo(QWidget* parent) {
  auto* m = new QPlainTextEdit(parent);
  m->setReadOnly(true);
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return m;
}

}  // namespace

CommDebugWindow::CommDebugWindow(GpsDriver& driver, maplib::IniFile& settings, QWidget* parent)
    : QMainWindow(parent), driver_(driver), settings_(settings) {
  setObjectName("CommDebug");
  setWindowTitle("Communication Debug");
  setMinimumHeight(250);
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  // Adds a right-aligned read-only box captioned by `label` when given, else by `caption`, and
  // always stores it under `caption`; a lookup with at() on an unknown caption throws
  // std::out_of_range.
  auto counter = [this](QFormLayout* form, const char* caption, QWidget* label = nullptr) {
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(120);
    if (label)
      form->addRow(label, box);
    else
      form->addRow(caption, box);
    counters_[caption] = box;
  };

  auto* general = new QGroupBox("General Statistics", central);
  auto* generalForm = new QFormLayout(general);
  counter(generalForm, "Total Transactions");
  counter(generalForm, "Rcvd Characters");
  logNmea_ = new QCheckBox("Log NMEA Msg", general);
  // Starts from the driver's current switch; each toggle writes straight back, with no copy kept
  // here.
  logNmea_->setChecked(driver_.LogNmea);
  connect(logNmea_, &QCheckBox::toggled, this, [this](bool on) { driver_.LogNmea = on; });
  // The checkbox itself labels this row, so the box beside it shows the NmeaMessages count.
  counter(generalForm, "Log NMEA Msg", logNmea_);

  auto* errors = new QGroupBox("Driver Error Statistics", central);
  auto* errorForm = new QFormLayout(errors);
  counter(errorForm, "Number Retries");
  counter(errorForm, "Failed Transactions");
  counter(errorForm, "No Response Errors");
  counter(errorForm, "Checksum Errors");
  auto* reset = new QPushButton("&Reset", errors);
  connect(reset, &QPushButton::clicked, this, [this] {
    driver_.ResetErrorCounts();
    UpdateDisplays();
  });
  errorForm->addRow(reset);

  auto* statistics = new QHBoxLayout;
  statistics->addWidget(general);
  statistics->addWidget(errors);
  column->addLayout(statistics);

  auto* logGroup = new QGroupBox("Driver Log", central);
  auto* logColumn = new QVBoxLayout(logGroup);
  log_ = Memo(logGroup);
  logColumn->addWidget(log_, 1);
  auto* logButtons = new QHBoxLayout;
  enableLogging_ = new QCheckBox("Enable Logging", logGroup);
  // The stored switch wins; the driver's current value is only the default when the key is absent.
  enableLogging_->setChecked(settings_.ReadBool(kSection, "LogErrors", driver_.LoggingEnabled));
  // Needed because the toggled connection below does not exist yet, so setChecked alone never
  // reaches the driver.
  driver_.LoggingEnabled = enableLogging_->isChecked();
  connect(enableLogging_, &QCheckBox::toggled, this, [this](bool on) { driver_.LoggingEnabled = on; });
  auto* clear = new QPushButton("Clear Log", logGroup);
  connect(clear, &QPushButton::clicked, this, [this] {
    driver_.ClearLog();
    UpdateDisplays();
  });
  auto* save = new QPushButton("Save Log to File", logGroup);
  connect(save, &QPushButton::clicked, this, [this] {
    QFileDialog dialog(this, "Save Log to File");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("log");
    dialog.setNameFilters({"Log Files (*.log)", "Text Files (*.txt)", "All Files (*)"});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    std::string error;
    if (!SaveLog(dialog.selectedFiles().front().toStdString(), error))
      QMessageBox::warning(this, "Save Log to File", QString::fromStdString(error));
  });
  logButtons->addWidget(enableLogging_);
  logButtons->addStretch(1);
  logButtons->addWidget(clear);
  logButtons->addWidget(save);
  logColumn->addLayout(logButtons);
  column->addWidget(logGroup, 3);

  auto* nmeaGroup = new QGroupBox("NEMA Message Log", central);
  auto* nmeaColumn = new QVBoxLayout(nmeaGroup);
  nmea_ = Memo(nmeaGroup);
  nmeaColumn->addWidget(nmea_);
  column->addWidget(nmeaGroup, 1);
  setCentralWidget(central);
  // Creates the status bar now, before the driver can post to it.
  statusBar();
  // The lambda captures this; the destructor clears Status so the driver cannot call into a
  // destroyed window.
  driver_.Status = [this](const std::string& text) { statusBar()->showMessage(QString::fromStdString(text)); };

  // The stored place, brought back onto the screen when an edge lies beyond it.
  int top = settings_.ReadInteger(kSection, "Top", 80), left = settings_.ReadInteger(kSection, "Left", 80);
  // The height floor matches the minimum height set above; width gets a 200 px floor.
  const int height = std::max(250, settings_.ReadInteger(kSection, "Height", kDesignHeight));
  const int width = std::max(200, settings_.ReadInteger(kSection, "Width", kDesignWidth));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->availableSize();
    // Example: available height 1040, top 900 and height 560 give 1460 > 1040, so top becomes 1040
    // - 560 - 4 = 476; a window taller than the screen gets a negative top, which the max below
    // lifts to 0.
    if (top + height > s.height()) top = s.height() - height - 4;
    if (left + width > s.width()) left = s.width() - width - 4;
  }
  setGeometry(std::max(0, left), std::max(0, top), width, height);

  refresh_ = new QTimer(this);
  connect(refresh_, &QTimer::timeout, this, &CommDebugWindow::UpdateDisplays);
  refresh_->start(750);
  UpdateDisplays();
}

CommDebugWindow::~CommDebugWindow() { driver_.Status = nullptr; }

void CommDebugWindow::UpdateDisplays() {
  const LinkCounters& c = driver_.Counters;
  const std::pair<const char*, uint32_t> values[] = {
      {"Total Transactions", c.Transactions}, {"Rcvd Characters", c.ReceivedCharacters},
      {"Log NMEA Msg", c.NmeaMessages},       {"Number Retries", c.Retries},
      {"Failed Transactions", c.Errors},      {"No Response Errors", c.Timeouts},
      {"Checksum Errors", c.ChecksumErrors}};
  for (const auto& [caption, value] : values) {
    const QString text = QString::fromStdString(Grouped(value));
    // Compares first so unchanged boxes are not rewritten on every tick.
    if (counters_.at(caption)->text() != text) counters_.at(caption)->setText(text);
  }
  // The memos are redrawn only when their lines changed.
  const auto& log = driver_.LogLines();
  // A log that drops its oldest line while adding one keeps its count, but its last line changes,
  // so it still redraws.
  const std::string lastLog = log.empty() ? std::string() : log.back();
  // The SIZE_MAX start values make the first call redraw even an empty memo.
  if (log.size() != shownLogLines_ || lastLog != shownLogLast_) {
    log_->setPlainText(Joined(log));
    log_->moveCursor(QTextCursor::End);
    shownLogLines_ = log.size();
    shownLogLast_ = lastLog;
  }
  const auto& nmea = driver_.NmeaMemo();
  const std::string lastNmea = nmea.empty() ? std::string() : nmea.back();
  if (nmea.size() != shownNmeaLines_ || lastNmea != shownNmeaLast_) {
    nmea_->setPlainText(Joined(nmea));
    shownNmeaLines_ = nmea.size();
    shownNmeaLast_ = lastNmea;
  }
}

// Each line ends in CR LF, the last one too; an empty log gives empty text, and WriteFileSafely's
// error text is passed back.
bool CommDebugWindow::SaveLog(const std::string& file, std::string& error) const {
  std::string text;
  for (const std::string& line : driver_.LogLines()) text += line + "\r\n";
  return maplib::WriteFileSafely(file, text, &error);
}

void CommDebugWindow::WriteSettings() {
  const QRect g = geometry();
  settings_.WriteInteger(kSection, "Top", g.top());
  settings_.WriteInteger(kSection, "Left", g.left());
  settings_.WriteInteger(kSection, "Height", g.height());
  settings_.WriteInteger(kSection, "Width", g.width());
  settings_.WriteBool(kSection, "LogErrors", enableLogging_->isChecked());
}

void CommDebugWindow::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps the window alive; it is only hidden, and its timer and the Status
  // hook stay active.
  e->ignore();
  hide();
}

}  // namespace gps
