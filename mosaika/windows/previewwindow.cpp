/*
 * A modal preview that loads a picture file into a QImage and shows a scaled copy of it in a label
 * inside a scrolling area. ShowFile loads the picture and fits it to the view; SetZoom rebuilds
 * the scaled copy whenever the menu or keys change zoom_. The dialog's bounds are read from the
 * settings file when it is built and written back when it is destroyed.
 */
#include "mosaika/windows/previewwindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "geodesy/numberformat.h"
#include "imagefiles/qtext.h"
#include "maplib/inifile.h"

namespace mosaika {

namespace {
// Must stay in ascending order: the key handler searches it with std::lower_bound.
constexpr int kZoomSteps[] = {5, 10, 25, 50, 75, 100, 200, 400, 700};
}

PreviewWindow::PreviewWindow(std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)) {
  setObjectName("preview");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* menus = new QMenuBar(this);
  QMenu* file = menus->addMenu("&File");
  file->addAction("&Close Preview", this, &QDialog::accept);
  QMenu* view = menus->addMenu("&View");
  view->addAction("&Entire Image", this, [this] { SetZoom(0); });
  view->addAction("&200 %", QKeySequence("Alt+2"), this, [this] { SetZoom(200); });
  view->addAction("&100 %", QKeySequence("Alt+1"), this, [this] { SetZoom(100); });
  view->addAction("&75 %", QKeySequence("Alt+7"), this, [this] { SetZoom(75); });
  view->addAction("&50 %", QKeySequence("Alt+5"), this, [this] { SetZoom(50); });
  view->addAction("&25 %", this, [this] { SetZoom(25); });
  layout->setMenuBar(menus);
  scroll_ = new QScrollArea(this);
  picture_ = new QLabel(scroll_);
  scroll_->setWidget(picture_);
  scroll_->setAlignment(Qt::AlignCenter);
  status_ = new QStatusBar(this);
  layout->addWidget(scroll_, 1);
  layout->addWidget(status_);
  const maplib::IniFile ini(settingsFile_);
  QSize screen(1024, 768);
  if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->availableGeometry().size();
  // With no stored bounds the dialog fills the screen less 20 pixels a side; when there is no
  // screen, a 1024 by 768 area is assumed.
  QRect r(ini.ReadInteger("_PreVue", "Left", 20), ini.ReadInteger("_PreVue", "Top", 20),
          ini.ReadInteger("_PreVue", "Width", screen.width() - 40),
          ini.ReadInteger("_PreVue", "Height", screen.height() - 40));
  // Keeps at least 200 pixels of the dialog on screen and clips its right and bottom edges to the
  // screen size.
  if (r.left() > screen.width() - 200) r.moveLeft(screen.width() - 200);
  if (r.right() > screen.width()) r.setRight(screen.width());
  if (r.top() > screen.height() - 200) r.moveTop(screen.height() - 200);
  if (r.bottom() > screen.height()) r.setBottom(screen.height());
  setGeometry(r);
}

// Bounds are written on each destruction, so the next preview opens where this one was left.
PreviewWindow::~PreviewWindow() {
  maplib::IniFile ini(settingsFile_);
  ini.WriteInteger("_PreVue", "Top", geometry().top());
  ini.WriteInteger("_PreVue", "Left", geometry().left());
  ini.WriteInteger("_PreVue", "Width", geometry().width());
  ini.WriteInteger("_PreVue", "Height", geometry().height());
  ini.UpdateFile();
}

bool PreviewWindow::ShowFile(const std::filesystem::path& file) {
  const QString name = imagefiles::ToQt(file.string());
  // When the load fails, the title, status and picture stay as they were.
  if (!image_.load(name)) return false;
  setWindowTitle("Preview '" + name + "'");
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // The size in bytes is grouped for reading; when it cannot be read, 0 is shown.
  status_->showMessage("Preview '" + name + "' is " +
                       imagefiles::ToQt(geodesy::FormatGrouped(0, 0, 0, static_cast<long double>(ec ? 0 : size))) +
                       " bytes.");
  SetZoom(0);
  return true;
}

QString PreviewWindow::StatusText() const { return status_->currentMessage(); }

// Fits the whole picture: a 800 by 600 view and a 4000 by 1500 picture give 20 and 40, so 20; at
// least 1, so a huge picture never gets zero.
int PreviewWindow::FitZoom() const {
  if (image_.isNull()) return 100;
  const QSize view = scroll_->viewport()->size();
  return std::max(1, std::min(view.width() * 100 / image_.width(), view.height() * 100 / image_.height()));
}

void PreviewWindow::SetZoom(int percent) {
  // Zero or less means fit; zoom_ changes even with no picture, so the key steps start from it
  // later.
  zoom_ = percent <= 0 ? FitZoom() : percent;
  if (image_.isNull()) return;
  // At 20 %, 4000 by 1500 becomes 800 by 300; each side is at least one pixel.
  const QSize size(std::max(1, image_.width() * zoom_ / 100), std::max(1, image_.height() * zoom_ / 100));
  // Smoothing turns a palette picture into 32 bits first: for a Mosaika of hundreds of
  // megapixels that is gigabytes, so large pictures are scaled plainly.
  const bool smooth = image_.sizeInBytes() <= (qsizetype{64} << 20);
  picture_->setPixmap(QPixmap::fromImage(
      image_.scaled(size, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation)));
  // The label is sized to the picture so the scroll area knows its scroll range.
  picture_->resize(size);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  // lower_bound finds the first step at or above zoom_; going in skips equal steps and stays at
  // 700, going out takes the step before and stays at 5. From a fitted 20 %, in gives 25 and out
  // gives 10; from 100, 200 and 75.
  const auto step = [this](int direction) {
    const int* it = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom_);
    if (direction > 0) {
      while (it != std::end(kZoomSteps) && *it <= zoom_) ++it;
      SetZoom(it == std::end(kZoomSteps) ? kZoomSteps[std::size(kZoomSteps) - 1] : *it);
    } else {
      SetZoom(it == std::begin(kZoomSteps) ? kZoomSteps[0] : *(it - 1));
    }
  };
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Minus: step(-1); break;
    case Qt::Key_PageDown:
    case Qt::Key_Equal: step(1); break;
    case Qt::Key_Home: SetZoom(100); break;
    case Qt::Key_End:
      SetZoom(100);
      scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->maximum());
      scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
      break;
    // Other keys, such as the arrows and Escape, keep the dialog's own handling.
    default: QDialog::keyPressEvent(event); return;
  }
}

}  // namespace mosaika
