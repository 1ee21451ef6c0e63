#pragma once
// "Extracting...": the message window shown while a map is decompressed. The
// decompression blocks the window thread, so the window is painted before it starts.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QLabel;

namespace viewer {

// "Please wait a moment while the map\r\n  '<map>'\r\nis decompressed from \r\n  '<source>'"
std::string ExtractingText(const std::string& mapName, const std::string& source);

class ExtractingWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ExtractingWindow(QWidget* parent = nullptr);

  // Sets the text, shows the window and paints it now.
  void ShowFor(const std::string& mapName, const std::filesystem::path& source);
  void Done() { hide(); }
  const std::string& Text() const { return text_; }
  QLabel* TextArea() const { return label_; }

 private:
  std::string text_;
  QLabel* label_ = nullptr;
};

// The map-loading hook around the slow step: shown with `mapName` (the map's name, or a
// Mosaika map's base name) before, hidden after. `window` must outlive it.
std::function<void(const std::filesystem::path& source, bool starting)> MakeExtractingHook(ExtractingWindow& window,
                                                                                           std::string mapName);

}  // namespace viewer
