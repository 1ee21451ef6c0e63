/*
 * A small progress window for a print job. Start clears the cancel request and shows the heading;
 * each Step replaces the step text and runs pending events, which is when a click on Cancel can
 * land. Cancel only records the request and marks the heading; the job reads it through Cancelled
 * between its steps.
 */
#include "viewer/print/printingwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewer/qtext.h"

namespace viewer {

PrintingWindow::PrintingWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("Printing");
  setWindowTitle("Printing");
  // Only the title hint is kept, so the window has no close button and Cancel is the only control.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  heading_ = new QLabel(this);
  heading_->setAlignment(Qt::AlignCenter);
  step_ = new QLabel(this);
  step_->setAlignment(Qt::AlignCenter);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setToolTip("Attempt to abort printout");
  layout->addWidget(heading_);
  layout->addWidget(step_);
  layout->addWidget(cancel_, 0, Qt::AlignCenter);
  connect(cancel_, &QPushButton::clicked, this, &PrintingWindow::Cancel);
  setMinimumWidth(260);
}

void PrintingWindow::Start(const QString& heading) {
  cancelled_ = false;
  heading_->setText(heading);
  step_->clear();
  show();
  raise();
  // Lets the window paint before the job keeps the event loop busy.
  QApplication::processEvents();
}

void PrintingWindow::Step(const std::string& text) {
  step_->setText(ToQt(text));
  QApplication::processEvents();
}

void PrintingWindow::Cancel() {
  // A second press changes nothing, so "Aborting..." appears once.
  if (cancelled_) return;
  cancelled_ = true;
  heading_->setText(heading_->text() + "\nAborting...");
}

QString PrintingWindow::Heading() const { return heading_->text(); }
QString PrintingWindow::StepText() const { return step_->text(); }

}  // namespace viewer
