/*
 * Cuts the export region out of the map image, resamples it to the output size, lets the request's
 * callback draw onto it and converts the result to the requested depth; DrawCaption is one of the
 * things such a callback draws.
 */
#include "viewer/export/exportrenderer.h"

#include <QFont>
#include <QFontMetrics>

namespace viewer {

void DrawCaption(QPainter& p, const QString& text, int pictureHeight) {
  QFont font("Arial");
  font.setPixelSize(11);  // 8 points at 96 dots per inch
  p.save();
  p.setFont(font);
  const QFontMetrics m(font);
  const QRect box(2, pictureHeight - 2 - m.height(), m.horizontalAdvance(text), m.height());
  p.fillRect(box, Qt::white);
  p.setPen(Qt::black);
  p.drawText(box.left(), box.top() + m.ascent(), text);
  p.restore();
}

QImage RenderExportPicture(const QImage& map, const ExportPictureRequest& r) {
  const QRect rect(static_cast<int>(r.region.left), static_cast<int>(r.region.top), static_cast<int>(r.region.Width()),
                   static_cast<int>(r.region.Height()));
  QImage piece = map.copy(rect);
  if (piece.isNull()) return {};
  const bool resampled = piece.width() != r.width || piece.height() != r.height;
  const bool drawn = static_cast<bool>(r.draw);
  const bool palette = piece.format() == QImage::Format_Indexed8;
  // An 8-bit export of a palette map at its own size with nothing drawn is returned as the copied
  // piece, so no colour is requantised.
  if (r.bitsPerPixel == 8 && palette && !resampled && !drawn) return piece;  // the map's own pixels
  QImage canvas = piece.convertToFormat(QImage::Format_RGB32);
  // Drawing and smooth scaling need a true-colour canvas; the indexed piece is released at once so
  // that only one copy of the region stays in memory.
  piece = QImage();
  if (resampled) canvas = canvas.scaled(r.width, r.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (canvas.isNull()) return {};
  if (drawn) {
    QPainter p(&canvas);
    r.draw(p);
  }
  if (r.bitsPerPixel == 8) {
    return palette ? canvas.convertToFormat(QImage::Format_Indexed8, map.colorTable(), Qt::ThresholdDither)
                   : canvas.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  }
  return canvas.convertToFormat(QImage::Format_RGB888);
}

}  // namespace viewer
