/*
 * LogWindow keeps its lines in a LogBuffer and mirrors them into a read-only text box. The
 * checkbox switches the buffer's logging, and Clear empties both the buffer and the box. Window
 * bounds are read from the "_Logger" section when the window is built and written back when it is
 * destroyed. Closing it or pressing Escape only hides it, so the log survives. ProgressWindow is a
 * separate small window that shows a caption and one line of text during long work.
 */
#include "viewer/log/logwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "maplib/inifile.h"
#include "maplib/safewrite.h"
#include "viewer/qtext.h"
#include "viewer/windows/windowbounds.h"

namespace viewer {

namespace {
constexpr const char* kSection = "_Logger";
QRect AvailableScreen() {
  const QScreen* s = QGuiApplication::primaryScreen();
  // Without a primary screen, a fixed 1024 by 768 area stands in.
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

LogWindow::LogWindow(maplib::IniFile* ini, QWidget* parent) : QWidget(parent, Qt::Window), ini_(ini) {
  setWindowTitle("System Information Logger");
  setToolTip("This is a list of the errors and events that happened in this session.");
  memo_ = new QPlainTextEdit(this);
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setObjectName("LogMemo");
  logging_ = new QCheckBox("Enable Logging", this);
  logging_->setObjectName("cbLogging");
  // Checked to match the buffer, whose logging starts on. toggled fires only on a change.
  logging_->setChecked(true);
  auto* clear = new QPushButton("&Clear Log", this);
  auto* dump = new QPushButton("Dump To &File", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(logging_);
  buttons->addStretch();
  buttons->addWidget(clear);
  buttons->addWidget(dump);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(memo_);
  connect(logging_, &QCheckBox::toggled, this, [this](bool on) { buffer_.SetLogging(on); });
  connect(clear, &QPushButton::clicked, this, [this] {
    buffer_.Clear();
    memo_->clear();
  });
  connect(dump, &QPushButton::clicked, this, &LogWindow::DumpClicked);
  const QRect designed(100, 100, 520, 300);
  // Without an ini file, the designed rectangle is used as it stands.
  setGeometry(ini_ ? ReadWindowBounds(*ini_, kSection, designed, AvailableScreen()) : designed);
}

LogWindow::~LogWindow() {
  if (ini_) WriteWindowBounds(*ini_, kSection, geometry());
}

void LogWindow::Log(const std::string& line) {
  if (buffer_.Logging()) ForceLog(line);
}

void LogWindow::ForceLog(const std::string& line) {
  buffer_.ForceLog(line);
  // After a trim, the box is rebuilt from the buffer so the dropped top lines vanish there too.
  // Otherwise only the new line is appended.
  if (buffer_.LastTrim() > 0) {
    QStringList all;
    for (const auto& l : buffer_.Lines()) all << ToQt(l);
    memo_->setPlainText(all.join('\n'));
  } else {
    memo_->appendPlainText(ToQt(line));
  }
}

void LogWindow::ShowStep(const std::string& text) {
  if (statusLine) statusLine(text);
}

void LogWindow::ReasonableScreen() {
  const QRect s = AvailableScreen();
  QRect r = ToQRect(maplib::DefaultLoggerBounds(s.width(), s.height()));
  // Pulls a negative left or top edge back to 0 so the window's corner stays on screen.
  r.moveTo(std::max(0, r.left()), std::max(0, r.top()));
  // Clears a maximised or minimised state first so the new geometry takes effect.
  setWindowState(Qt::WindowNoState);
  setGeometry(r);
}

bool LogWindow::DumpToFile(const std::filesystem::path& path, std::string& error) const {
  std::error_code ec;
  // A failure to create the folder is ignored here; it surfaces as the write failure below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::string text;
  for (const auto& l : buffer_.Lines()) text += l + "\r\n";
  std::string why;
  if (!maplib::WriteFileSafely(path, text, &why)) {
    error = "Cannot write file " + path.string() + ": " + why;
    return false;
  }
  return true;
}

void LogWindow::DumpClicked() {
  const QString programDir = QCoreApplication::applicationDirPath();
  const QString name = QCoreApplication::applicationName() + ".log";
  const QString path = QFileDialog::getSaveFileName(this, "Save Log to File", programDir + "/" + name,
                                                    "Log Files (*.log);;Text Files (*.txt);;All Files (*)");
  // An empty path means the save dialog was cancelled.
  if (path.isEmpty()) return;
  std::string error;
  if (!DumpToFile(path.toStdString(), error)) QMessageBox::critical(this, windowTitle(), ToQt(error));
}

void LogWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(e);
}

void LogWindow::closeEvent(QCloseEvent* e) {
  // The close is refused and the window only hides, so the buffer and the window stay alive.
  e->ignore();
  hide();
}

void LogWindow::showEvent(QShowEvent* e) {
  // A minimised window is restored whenever it is shown again.
  if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
  QWidget::showEvent(e);
}

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("...");
  label_ = new QLabel("...", this);
  label_->setObjectName("lDoing");
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  resize(320, 90);
}

void ProgressWindow::ShowProgress(const QString& caption, const QString& text) {
  setWindowTitle(caption);
  label_->setText(text);
  // Re-centred on each call. processEvents lets the window paint before the caller's work blocks
  // the event loop.
  if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
  show();
  QCoreApplication::processEvents();
}

QString ProgressWindow::Text() const { return label_->text(); }

void ProgressWindow::hideEvent(QHideEvent* e) {
  // Reset on hide so that the next show starts from "..." rather than from old text.
  setWindowTitle("...");
  label_->setText("...");
  QWidget::hideEvent(e);
}

}  // namespace viewer
