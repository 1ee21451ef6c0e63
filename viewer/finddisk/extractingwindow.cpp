/*
 * Shows the non-modal "Extracting..." window around a decompression that blocks the thread. The
 * callback from MakeExtractingHook calls ShowFor when the step starts and Done when it ends.
 * ShowFor paints the window before it returns.
 */
#include "viewer/finddisk/extractingwindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "viewer/qtext.h"

namespace viewer {

std::string ExtractingText(const std::string& mapName, const std::string& source) {
  // Lines are joined with "\r\n"; ShowFor converts them for the label, while Text() keeps them as
  // built.
  return "Please wait a moment while the map\r\n  '" + mapName + "'" + "\r\n" + "is decompressed from " + "\r\n" +
         "  '" + source + "'";
}

ExtractingWindow::ExtractingWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Extracting..."));
  setModal(false);
  label_ = new QLabel(this);
  label_->setAlignment(Qt::AlignCenter);
  label_->setMinimumWidth(360);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
}

void ExtractingWindow::ShowFor(const std::string& mapName, const std::filesystem::path& source) {
  text_ = ExtractingText(mapName, source.string());
  QString shown = ToQt(text_);
  // The label breaks lines only at "\n", so each "\r\n" pair becomes "\n".
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  label_->setText(shown);
  adjustSize();
  show();
  raise();
  repaint();
  // Let the window system map and draw it before the thread blocks; user input waits.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::function<void(const std::filesystem::path&, bool)> MakeExtractingHook(ExtractingWindow& window,
                                                                           std::string mapName) {
  // The map name is moved into the callback, and the window is held by reference.
  return [&window, name = std::move(mapName)](const std::filesystem::path& source, bool starting) {
    if (starting)
      window.ShowFor(name, source);
    else
      window.Done();
  };
}

}  // namespace viewer
