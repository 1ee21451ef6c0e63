#pragma once
// "Printing": the progress of a print job, with a button that asks to abort it. Each
// step's text lets the windows process their events, so that the button is seen.
#include <QDialog>

#include "viewer/print/printjob.h"

class QLabel;
class QPushButton;

namespace viewer {

class PrintingWindow : public QDialog, public PrintProgress {
  Q_OBJECT
 public:
  explicit PrintingWindow(QWidget* parent = nullptr);
  // Shows the window with `heading` (its lines: what is printed where) and clears the
  // cancel request.
  void Start(const QString& heading);
  void Step(const std::string& text) override;
  bool Cancelled() const override { return cancelled_; }
  // The button: "Aborting..." under the heading, once, and the request noted.
  void Cancel();
  QString Heading() const;
  QString StepText() const;

 private:
  QLabel* heading_;
  QLabel* step_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

}  // namespace viewer
