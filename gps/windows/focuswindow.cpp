/*
 * A modal, always-on-top dialog showing one label; each show centres it on the primary screen's
 * available area and starts a single-shot timer that rejects it after kCloseAfterMs, and each hide
 * stops that timer so an earlier close leaves no reject pending.
 */
#include "gps/windows/focuswindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace gps {

FocusWindow::FocusWindow(const QString& label, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("Focus");
  setModal(true);
  auto* text = new QLabel(label, this);
  text->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  resize(200, 80);
  closeTimer_.setSingleShot(true);
  closeTimer_.setInterval(kCloseAfterMs);
  connect(&closeTimer_, &QTimer::timeout, this, &QDialog::reject);
}

void FocusWindow::showEvent(QShowEvent* event) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
  closeTimer_.start();
}

void FocusWindow::hideEvent(QHideEvent* event) {
  closeTimer_.stop();
  QDialog::hideEvent(event);
}

}  // namespace gps
