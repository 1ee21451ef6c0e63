/*
 * Builds the start-up splash window: a large logo label, a title label, a progress bar and a
 * status line, stacked top to bottom in one vertical layout. ShowStep moves the bar one step per
 * call and then runs pending events, so the splash repaints between blocking start-up steps.
 * SetMapSetName sets both the title label and the window caption, and the read-back methods return
 * the labels' text and the bar's value.
 */
#include "viewer/app/splashwindow.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "viewer/qtext.h"

namespace viewer {

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Cartavo: Map Viewer"));
  // The logo: the program's name, drawn large on a paper-coloured ground.
  logo_ = new QLabel(QStringLiteral("Cartavo"), this);
  QFont logoFont = logo_->font();
  logoFont.setPointSize(28);
  logoFont.setBold(true);
  logo_->setFont(logoFont);
  logo_->setAlignment(Qt::AlignCenter);
  logo_->setAutoFillBackground(true);
  logo_->setStyleSheet(QStringLiteral("QLabel { background: #e8e2c8; color: #6b4423; padding: 18px; }"));

  title_ = new QLabel(this);
  QFont titleFont = title_->font();
  titleFont.setPointSize(16);
  titleFont.setBold(true);
  title_->setFont(titleFont);
  title_->setAlignment(Qt::AlignCenter);

  bar_ = new QProgressBar(this);
  // The bar counts calls, not work: each ShowStep adds one, so after kSteps calls it is full and
  // later calls leave it at kSteps.
  bar_->setRange(0, kSteps);
  bar_->setValue(0);
  bar_->setTextVisible(false);

  status_ = new QLabel(this);
  status_->setMinimumWidth(380);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(logo_);
  layout->addWidget(title_);
  layout->addWidget(bar_);
  layout->addWidget(status_);
}

void SplashWindow::ShowStep(const std::string& text) {
  status_->setText(ToQt(text));
  if (bar_->value() < bar_->maximum()) bar_->setValue(bar_->value() + 1);
  // Without this the label and bar changes would wait until the caller's long step returned to the
  // event loop.
  QCoreApplication::processEvents();
}

void SplashWindow::ClearStatus() { status_->clear(); }

void SplashWindow::SetMapSetName(const std::string& name) {
  title_->setText(ToQt(name));
  // The caption keeps the "Cartavo: " prefix set in the constructor, for example "Cartavo:
  // Colorado".
  setWindowTitle(ToQt("Cartavo: " + name));
}

std::string SplashWindow::StatusText() const { return FromQt(status_->text()); }
std::string SplashWindow::Title() const { return FromQt(title_->text()); }
int SplashWindow::Progress() const { return bar_->value(); }

}  // namespace viewer
