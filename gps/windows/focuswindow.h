#pragma once
// The small window that brings the GPS tool to the front when another program asks: shown
// modally (the system then gives the program the foreground), it closes itself at once.
#include <QDialog>
#include <QTimer>

namespace gps {

class FocusWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCloseAfterMs = 50;
  explicit FocusWindow(const QString& label, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer closeTimer_;
};

}  // namespace gps
