#pragma once
// The preview of a finished output: the picture in a scrolling view that starts fitted
// to the window, with the zoom steps of the View menu and the keys (Page Up and "-"
// out, Page Down and "=" in, Home 100 %, End 100 % at the bottom-right, arrows scroll).
#include <QDialog>
#include <QImage>

#include <filesystem>

class QLabel;
class QScrollArea;
class QStatusBar;

namespace mosaika {

class PreviewWindow : public QDialog {
  Q_OBJECT

 public:
  // Bounds are kept in the section "_PreVue" of `settingsFile`.
  PreviewWindow(std::filesystem::path settingsFile, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // False when the file cannot be read.
  bool ShowFile(const std::filesystem::path& file);
  // Percent; 0 fits the whole picture.
  void SetZoom(int percent);
  int Zoom() const { return zoom_; }
  // The fitting zoom: the smaller of the two window/picture ratios.
  int FitZoom() const;
  QString StatusText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::filesystem::path settingsFile_;
  QImage image_;
  int zoom_ = 100;
  QScrollArea* scroll_ = nullptr;
  QLabel* picture_ = nullptr;
  QStatusBar* status_ = nullptr;
};

}  // namespace mosaika
