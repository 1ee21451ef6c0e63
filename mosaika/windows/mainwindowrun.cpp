// The main window's log, run, preview and files.
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>

#include <chrono>

#include "geodesy/numberformat.h"
#include "imagefiles/qtext.h"
#include "maplib/compressor.h"
#include "maplib/inifile.h"
#include "mosaika/outputfiles.h"
#include "mosaika/unattended.h"
#include "mosaika/windows/mainwindow.h"
#include "mosaika/windows/previewwindow.h"

namespace mosaika {

namespace fs = std::filesystem;
using imagefiles::FromQt;
using imagefiles::ToQt;

// Hands the map library's log lines and status text to the window, so its reports land in the same
// activity log and status bar as the window's own.
void WindowInterface::Log(const std::string& line) { window_.Log(line); }
void WindowInterface::Status(const std::string& text) { window_.Doing(text); }
// The message kind picks the box: Error a critical box, Warning a warning box, any other kind an
// information box.
void WindowInterface::Message(maplib::MessageKind kind, const std::string& text) {
  const QString t = ToQt(text);
  if (kind == maplib::MessageKind::Error)
    QMessageBox::critical(&window_, "Mosaika", t);
  else if (kind == maplib::MessageKind::Warning)
    QMessageBox::warning(&window_, "Mosaika", t);
  else
    QMessageBox::information(&window_, "Mosaika", t);
}
// Only a Yes answer returns true; No, or closing the box, counts as a refusal.
bool WindowInterface::Confirm(const std::string& question) {
  return QMessageBox::question(&window_, "Mosaika", ToQt(question), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}
void WindowInterface::ProcessEvents() { QApplication::processEvents(); }

// Lines come from the window and from the library through WindowInterface alike; each call appends
// one entry and scrolls to it.
void MainWindow::Log(const std::string& line) {
  // Past 425 lines the oldest go until 400 remain.
  if (log_->document()->blockCount() > 425) {
    QTextCursor c(log_->document());
    c.movePosition(QTextCursor::Start);
    // Selects from the start down past blockCount - 400 blocks: with 426 lines, 26 go and 400
    // remain, so after the append the log holds 401.
    c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, log_->document()->blockCount() - 400);
    c.removeSelectedText();
  }
  QString text = ToQt(line);
  // Windows line ends become single breaks, so a CR does not show inside the plain-text view.
  text.replace("\r\n", "\n");
  log_->appendPlainText(text);
  // Keeps the newest line in sight even when the user had scrolled up.
  log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

// The line goes to the log before the modal box, so it stays on record after the box is dismissed.
void MainWindow::LogErr(const std::string& line) {
  Log(line);
  QMessageBox::critical(this, "Mosaika", ToQt(line));
}

// An empty text clears the status bar; the event pass lets the message paint while the caller
// stays busy.
void MainWindow::Doing(const std::string& text) {
  if (text.empty())
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(ToQt(text));
  QApplication::processEvents();
}

std::string MainWindow::LogText() const { return FromQt(log_->toPlainText()); }
std::string MainWindow::InfoText() const { return FromQt(info_->text()); }

// The window is disabled and shows the log tab while loading, so startup messages are seen and
// nothing can be edited half-loaded.
void MainWindow::LoadSession(const fs::path& iniFile, const fs::path& jobToOpen) {
  setEnabled(false);
  tabs_->setCurrentIndex(kLogTab);
  const auto started = std::chrono::steady_clock::now();
  session_.Load(session_.programFile, iniFile, ui_);
  // The defaults come first; the program's saved settings then overwrite them, and a named job
  // overwrites those in turn.
  job_ = DefaultJob(session_.seamerDir);
  RecallSetup(session_.SettingsFile(), session_.seamerDir, job_, ui_);
  RestoreBounds();
  if (!jobToOpen.empty()) OpenConfiguration(jobToOpen);
  ShowJob();
  tabs_->setCurrentIndex(kBuildTab);
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.2f seconds",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  Log(std::string("Mosaika initialized in ") + elapsed + ".");
  Log(MapCountText(session_.table.Count()));
  // Set only after loading, so a close before this point does not write the settings file (see
  // SaveProgramSettings).
  loaded_ = true;
  setEnabled(true);
  ReCalcGUI();
}

// On failure the caption and controls stay as they were and false is returned.
bool MainWindow::OpenConfiguration(const fs::path& file) {
  if (!RecallSetup(file, session_.seamerDir, job_, ui_)) return false;
  caption_ = "Cartavo: Mosaika (" + file.stem().string() + ")";
  setWindowTitle(ToQt(caption_));
  ShowJob();
  ReCalcGUI();
  return true;
}

bool MainWindow::SaveConfiguration(const fs::path& file) {
  // The controls are read first, so the file holds what is on screen, not the job's last stored
  // state.
  ReadControls();
  std::string error;
  if (!SaveSetup(file, job_, &error)) {
    LogErr(error);
    return false;
  }
  Log("Saved settings to " + file.string());
  caption_ = "Cartavo: Mosaika (" + file.stem().string() + ")";
  setWindowTitle(ToQt(caption_));
  return true;
}

// The tab bar is locked during a run, and every page but the log and the build page is disabled,
// so the progress bars and the stop button stay usable while the settings cannot change under the
// run.
void MainWindow::SetRunning(bool running) {
  running_ = running;
  tabs_->tabBar()->setEnabled(!running);
  for (int i = 0; i < tabs_->count(); ++i)
    if (i != kLogTab && i != kBuildTab) tabs_->widget(i)->setEnabled(!running);
  outputTabAction_->setEnabled(!running);
  makeTabAction_->setEnabled(!running);
  make_->setEnabled(!running);
  preview_->setEnabled(!running);
  stop_->setEnabled(running);
}

RunReport MainWindow::MakeMosaika() {
  // The controls are read and the derived values refreshed before the run, so the run uses the
  // edits on screen.
  ReadControls();
  ReCalcGUI();
  // Cleared here so a stop left over from an earlier run does not end this one at its first check.
  stopRequested_ = false;
  tabs_->setCurrentIndex(kLogTab);
  SetRunning(true);
  mapProgress_->setValue(0);
  overallProgress_->setValue(0);
  RunOptions options;
  options.cacheDir = session_.config.CacheDir;
  options.programDir = session_.programFile.parent_path();
  // A memory limit of zero means none was given on the command line, so the default is used.
  options.memoryLimit = session_.memoryLimit ? session_.memoryLimit : DefaultMemoryLimit();
  CacheSourceLoader loader(session_, ui_);
  RunHooks hooks;
  // Polling also pumps events, which is how a click on Stop reaches StopRun during the run.
  hooks.stopRequested = [this] {
    QApplication::processEvents();
    return stopRequested_;
  };
  hooks.progress = [this](const RunProgress& p) {
    // Percent of the present map's rows: 37 of 148 rows gives 3700 / 148 = 25; no rows gives 0.
    mapProgress_->setValue(p.mapRows > 0 ? static_cast<int>(p.mapRowsDone * 100 / p.mapRows) : 0);
    // Overall percent is capped at 100 in case filled passes total.
    overallProgress_->setValue(p.total > 0 ? static_cast<int>(std::min<uint64_t>(p.filled * 100 / p.total, 100)) : 0);
    QApplication::processEvents();
  };
  RunReport report;
  try {
    report = RunSeaming(session_.table, job_, options, loader, ui_, hooks);
  } catch (const std::exception& e) {
    LogErr(std::string("Mosaika run failed: ") + e.what());
  }
  // Only a finished run keeps its collars and fills both bars; otherwise the log tab stays in
  // front with the run's messages.
  if (report.result == RunResult::Done) {
    collarsInForce_ = report.collars;
    mapProgress_->setValue(100);
    overallProgress_->setValue(100);
    tabs_->setCurrentIndex(kBuildTab);
  }
  SetRunning(false);
  Doing("");
  ReCalcGUI();
  return report;
}

void MainWindow::ShowPreview() {
  ReadControls();
  const fs::path path = job_.OutputPath();
  fs::path shown = path;
  std::error_code ec;
  // A viewer map is compressed, so it is first expanded to a BMP named after the output in the
  // cache folder.
  if (OutputKindOf(path) == OutputKind::MapForViewer) {
    shown = session_.config.CacheDir / (path.stem().string() + ".bmp");
    // An old BMP of that name goes first, so a failed expansion is not shown as a stale picture by
    // the existence check below.
    fs::remove(shown, ec);
    Doing("Extracting " + shown.string() + " from compressed file " + path.string() + " for preview...");
    maplib::Compressor compressor(ui_);
    compressor.Explode(path, shown);
  }
  if (fs::exists(shown, ec)) {
    Doing("Preview " + shown.string());
    PreviewWindow preview(session_.SettingsFile(), this);
    preview.ShowFile(shown);
    // The preview is modal; its bounds are written when it leaves scope at the end of this block.
    preview.exec();
    Doing("");
  }
  // Only the temporary BMP is removed; when the output itself was shown, path and shown are equal
  // and it stays.
  if (shown != path) fs::remove(shown, ec);
  Log("Previewed " + path.string());
}

void MainWindow::BrowseExport() {
  // The extensions run parallel to the filters below; the empty last entry stands for "All Files".
  static const char* const kExtensions[] = {".cv3", ".bmp", ".eps", ".gif", ".pcx", ".png", ".tif", ""};
  const QStringList filters = {"CV3-Cartavo (*.CV3)",
                               "BMP Windows Bitmap (*.bmp)",
                               "EPS Encapsulated Postscript (Version 3) (*.eps)",
                               "GIF Graphics Interchage Format (*.gif)",
                               "PCX Portable Graphics Exchange (*.pcx)",
                               "PNG Portable Network Graphics (*.png)",
                               "TIF w/ TFW (GIS & CAD) (*.tif)",
                               "All Files (*.*)"};
  ReadControls();
  const fs::path present = job_.exportFile;
  const std::string upper = FromQt(ToQt(present.extension().string()).toUpper());
  // The filter that matches the present extension, compared in capitals, is preselected:
  // "north.PNG" picks index 5; no match leaves "All Files".
  int index = 7;
  for (int i = 0; i < 7; ++i)
    if (upper == FromQt(QString(kExtensions[i]).toUpper())) index = i;
  QFileDialog dialog(this, "Mosaika Export Filename", ToQt(present.parent_path().string()), filters.join(";;"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectNameFilter(filters[index]);
  dialog.selectFile(ToQt(present.stem().string()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  fs::path chosen = FromQt(dialog.selectedFiles().front());
  const int picked = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  // A name typed without a dot gets the extension of the chosen filter: "north" under the PNG
  // filter becomes "north.png"; "All Files" leaves it bare.
  if (chosen.filename().string().find('.') == std::string::npos && picked >= 0 && picked < 7)
    chosen += kExtensions[picked];
  job_.exportFile = chosen;
  exportFile_->setText(ToQt(chosen.string()));
  ReCalcGUI();
}

void MainWindow::BrowseMapFile() {
  // A cancelled dialog returns an empty name and nothing changes; a name without an extension gets
  // ".cv3".
  const QString name = QFileDialog::getSaveFileName(this, "Export Mosaika To Cartavo",
                                                    ToQt(session_.config.CacheDir.string()), "CV3-Cartavo (*.cv3)");
  if (name.isEmpty()) return;
  fs::path chosen = FromQt(name);
  if (!chosen.has_extension()) chosen += ".cv3";
  job_.mapFile = chosen;
  mapFile_->setText(ToQt(chosen.string()));
  ReCalcGUI();
}

void MainWindow::RestoreBounds() {
  const maplib::IniFile ini(session_.SettingsFile());
  // Stored bounds, defaulting to 15, 15, 400 by 450.
  QRect r(ini.ReadInteger("_Main", "Left", 15), ini.ReadInteger("_Main", "Top", 15),
          ini.ReadInteger("_Main", "Width", 400), ini.ReadInteger("_Main", "Height", 450));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->availableGeometry();
    // Keeps the window reachable: a left edge past 200 pixels from the screen's right is pulled
    // back, and the right and bottom edges are clipped to the available area.
    if (r.left() > s.width() - 200) r.moveLeft(s.width() - 200);
    if (r.right() > s.right()) r.setRight(s.right());
    if (r.top() > s.height() - 200) r.moveTop(s.height() - 200);
    if (r.bottom() > s.bottom()) r.setBottom(s.bottom());
  }
  // The minimum of 400 by 450 is restored after clipping, so a window moved to the edge keeps a
  // usable size.
  r.setWidth(std::max(r.width(), 400));
  r.setHeight(std::max(r.height(), 450));
  setGeometry(r);
}

void MainWindow::SaveProgramSettings() {
  // Nothing is written before LoadSession finishes, so an early close cannot overwrite saved
  // settings with defaults.
  if (!loaded_) return;
  ReadControls();
  maplib::IniFile ini(session_.SettingsFile());
  ini.WriteInteger("_Main", "Top", geometry().top());
  ini.WriteInteger("_Main", "Left", geometry().left());
  ini.WriteInteger("_Main", "Width", geometry().width());
  ini.WriteInteger("_Main", "Height", geometry().height());
  ini.WriteBool("FirstRun", "HelpForced", true);
  WriteJob(ini, job_);
  // The writes above take effect in the file only here.
  ini.UpdateFile();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  stopRequested_ = true;  // a run under way stops at its next check
  // Settings are saved while the controls still exist, before the base class handles the close.
  SaveProgramSettings();
  QMainWindow::closeEvent(event);
}

}  // namespace mosaika
