#pragma once
// Draws the annotation set with a painter: over the map view, onto a printed page or an
// exported picture. The geometry comes from the annotation library; this class holds the
// drawing tools (fonts, pens, images) that stay the same from one pass to the next.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "annotations/annoenv.h"
#include "annotations/annoset.h"
#include "annotations/rendergeometry.h"
#include "maplib/mapinfo.h"
#include "viewer/render/coveragemask.h"

namespace viewer {

struct AnnotationContext {
  const maplib::MapInfoRecord* map = nullptr;  // the map on screen
  int mapIndex = -1;
  int mapType = 0;  // its series (1:24,000 ...), for the grid and tick spacing
  bool annotateCollars = true;
  const annotations::AnnotationEnvironment* env = nullptr;  // tokens in labels, messages
  // Where image symbols are looked for after the name as written: the annotation
  // file's folder, the images folder, the program folder.
  std::vector<std::filesystem::path> imageFolders;
};

class AnnotationPainter {
 public:
  // One pass over the set: placement and joining lines, then drawings, paths, symbols
  // and labels. Writes the drawing caches (UTM form, pixel, accumulated distance and
  // area) into the annotations.
  void DrawAnnotations(QPainter& p, annotations::AnnotationSet& set, const annotations::RenderParams& params,
                       const AnnotationContext& ctx);
  // The map's overlays of one pass: collar ticks, the UTM grid and the frame lines, as
  // the parameters ask; in printer and export modes the ticks and grid lines are
  // labelled.
  void DrawOverlays(QPainter& p, const annotations::RenderParams& params, const AnnotationContext& ctx);
  // Looks for drawings and images again (after the annotation file was read again).
  void ForgetFiles();
  // Pictures wholly hidden under opaque labels placed after them are left out, which
  // changes no pixel; off places every picture (to compare against).
  void SetSkipHidden(bool on) { skipHidden_ = on; }

 private:
  void DrawDxf(QPainter& p, const annotations::Annotation& a, annotations::Pixel at,
               const annotations::RenderParams& params, const annotations::ClipRect& clip,
               const AnnotationContext& ctx);
  struct FontEntry {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
  };
  FontEntry& FontFor(const annotations::TextStyle& t, double dpi);
  const QImage* ImageFor(const std::string& name, const AnnotationContext& ctx);
  void DrawSymbol(QPainter& p, const annotations::Annotation& a, annotations::Pixel at,
                  const annotations::RenderParams& params, const AnnotationContext& ctx, int& gap);
  void DrawLabel(QPainter& p, int slot, const annotations::Annotation& a, annotations::Pixel at, int gap,
                 const annotations::RenderParams& params, const AnnotationContext& ctx);

  // A picture drawn once and placed again on later passes while nothing about it changes.
  struct Sprite {
    std::string key;
    QImage image;
    QPointF offset;  // where the picture's top-left goes, from the point it belongs to
    // Labels: the block's size before turning, for the placement.
    std::vector<double> lineWidths;
    double lineHeight = 0;
    // The picture's size (0 x 0: none) and whether it has no transparent pixel, kept
    // beside the key: placing reads nothing else.
    int width = 0, height = 0;
    bool opaque = false;
    void Made(QImage picture);
  };
  const Sprite& LabelSprite(int slot, const annotations::Annotation& a, const std::string& text, double dpi);
  const Sprite* SymbolSprite(QPainter& p, const annotations::SymbolStyle& s, const annotations::RenderParams& params);
  void PaintSymbol(QPainter& p, const annotations::SymbolShape& shape, const annotations::SymbolStyle& s, QPointF c,
                   double dpi);
  void PaintLabelLines(QPainter& p, const annotations::TextStyle& t, const FontEntry& f,
                       const std::vector<QString>& lines, const std::vector<double>& widths);

  // Symbol and label pictures wait here, in drawing order, until something else must be
  // drawn or the pass ends; then those that would show are placed.
  // The picture stays where it is (labels by slot, symbols in their map) until placed.
  // A joining line (no picture) waits with them, under all of them.
  struct Placement {
    const QImage* image;
    QPoint at;  // on the device; a line: the top-left of the pixels it may touch
    int width, height;
    bool opaque;
    int line;  // index into `lines_`, or -1
  };
  struct PendingLine {
    QLineF line;
    QPen pen;
    QColor background;
  };
  void Place(QPainter& p, const Sprite& sprite, QPoint at);
  void PlaceLine(QPainter& p, const QLineF& line, const QPen& pen, const QColor& background);
  void PlacePending(QPainter& p);

  std::vector<Placement> pending_;
  std::vector<PendingLine> lines_;
  std::vector<char> shows_;
  CoverageMask coverage_;
  bool skipHidden_ = true;
  bool deferring_ = false;  // this pass's painter copies pictures pixel for pixel
  QPoint deviceOffset_;
  QSize deviceSize_;

  std::map<std::string, FontEntry> fonts_;
  std::map<std::string, std::unique_ptr<QImage>> images_;  // null entry: looked for, missing
  std::vector<Sprite> labels_;                             // by slot
  std::map<std::string, Sprite> symbols_;                  // by symbol style and scale
  std::set<std::string> missingDxf_;                       // drawings already reported missing
  std::set<std::string> brokenSaid_;                       // annotations already reported undrawable
  const Sprite* lastSymbol_ = nullptr;                     // the symbol picture used last
};

QColor ColourOf(uint32_t bbggrr);
Qt::PenStyle PenStyleOf(int pen);
Qt::BrushStyle BrushStyleOf(int brush);

}  // namespace viewer
