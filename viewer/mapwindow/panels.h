#pragma once
// Small widgets of the map window: the scale panel of the status bar, the
// cursor-position box and the toolbar's push buttons.
#include <QComboBox>
#include <QPainter>
#include <QToolButton>
#include <QWidget>

#include <functional>

#include "viewer/mapwindow/readout.h"
#include "viewer/qtext.h"

namespace viewer {

// Status panel 0: the scale caption and its bar.
class ScalePanel : public QWidget {
 public:
  explicit ScalePanel(QWidget* parent) : QWidget(parent) {
    setMinimumSize(185, 18);
    setMaximumWidth(185);
  }
  void Set(const ScaleBar& bar) {
    bar_ = bar;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQt(bar_.caption));
    if (bar_.width <= 0) return;
    const QRect r(bar_.left, height() / 2 - 3, bar_.width, 6);
    p.fillRect(r, palette().color(QPalette::Base));
    p.drawRect(r);
  }

 private:
  ScaleBar bar_;
};

// The cursor-position box: opening its list fills every item with the position in that
// style, "(" + label + "): " + text.
class PositionBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> beforePopup;
  void showPopup() override {
    if (beforePopup) beforePopup();
    QComboBox::showPopup();
  }
};

// A toolbar button that stays down when pressed (scale buttons, mouse tools, HideWP).
inline QToolButton* MakeToolButton(const QString& text, const QString& hint, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(true);
  b->setAutoRaise(true);
  return b;
}

}  // namespace viewer
