/*
 * Hosts the profile chart in a main window with a read-out panel, a paint box, a scroll bar, a
 * zoom bar and menus for fonts, colours, axis options and export. The chart is rendered off-screen
 * into image_ through ProfileImage, RenderProfile and DrawProfile, and ProfileBox only paints that
 * image. The bars' values feed ProfileRange to choose the drawn samples, and each setting change
 * ends in RegenImage. DrawProfile's side effects, PixelX on samples and hotSpots_, are what the
 * read-out, Jump To Nearest and the font menu consult, so those follow the last render. Settings
 * are read from the ini file at construction and in Export, and written back on destruction and
 * after Export.
 */
#include "viewer/profile/profilewindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/numtext.h"
#include "maplib/elevation.h"
#include "maplib/inifile.h"
#include "viewer/qtext.h"

namespace viewer {
namespace {

// kSection holds the window's geometry and chart style, and kExportSection holds the export
// dialog's fields.
constexpr const char* kSection = "_PROFILE";
constexpr const char* kExportSection = "PROFILE_EXPORT";
// These become the bars' maxima, which Range passes to ProfileRange.
constexpr int kZoomMax = 100, kScrollMax = 1000;

// Colours are stored with red in the low byte, the same packing LabelColour reads in label texts;
// FromBgr keeps only the low 24 bits.
uint32_t ToBgr(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }
QColor FromBgr(long long v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// Keys are the given key plus a suffix such as _Name or _Color. The current font and colour are
// the defaults, so missing keys leave them as they are. A size that is not positive is ignored,
// and 8 is the default when the font has no point size, since Qt reports -1 for pixel-sized fonts.
void ReadFont(const maplib::IniFile& ini, const std::string& key, QFont& font, QColor& colour) {
  font.setFamily(ToQt(ini.ReadString(kSection, key + "_Name", FromQt(font.family()))));
  colour = FromBgr(ini.ReadInteger(kSection, key + "_Color", static_cast<int>(ToBgr(colour))));
  const int size = ini.ReadInteger(kSection, key + "_Size", font.pointSize() > 0 ? font.pointSize() : 8);
  if (size > 0) font.setPointSize(size);
  font.setBold(ini.ReadBool(kSection, key + "_Bold", font.bold()));
  font.setItalic(ini.ReadBool(kSection, key + "_Italic", font.italic()));
  font.setUnderline(ini.ReadBool(kSection, key + "_Underline", font.underline()));
  font.setStrikeOut(ini.ReadBool(kSection, key + "_Strikeout", font.strikeOut()));
}

// A font with no point size writes -1, which ReadFont then ignores on load.
void WriteFont(maplib::IniFile& ini, const std::string& key, const QFont& font, const QColor& colour) {
  ini.WriteString(kSection, key + "_Name", FromQt(font.family()));
  ini.WriteInteger(kSection, key + "_Color", ToBgr(colour));
  ini.WriteInteger(kSection, key + "_Size", font.pointSize());
  ini.WriteBool(kSection, key + "_Bold", font.bold());
  ini.WriteBool(kSection, key + "_Italic", font.italic());
  ini.WriteBool(kSection, key + "_Underline", font.underline());
  ini.WriteBool(kSection, key + "_Strikeout", font.strikeOut());
}

// A limit as stored: commas removed, the leading number read, metres.
long double ReadLimit(const maplib::IniFile& ini, const char* key, long double def) {
  // The default is written as text with one decimal, so a missing key goes through the same parse
  // as a stored one.
  return geodesy::ReadLeadingNumber(ini.ReadString(kSection, key, common::FixedText(def, 1)), def);
}

}  // namespace

// The paint box: shows the window's picture, reports the mouse and opens the menu.
class ProfileBox : public QWidget {
 public:
  // Mouse tracking lets MouseAt receive moves with no button pressed. The opaque-paint flag holds
  // because the image covers the whole box. The minimum size matches DrawProfile's 120×75 limit.
  explicit ProfileBox(ProfileWindow& w) : QWidget(&w), window_(w) {
    setObjectName("PBox");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setMinimumSize(120, 75);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Regeneration happens lazily whenever the image lags the widget's size, such as before the
    // window's resize handler has rendered at the new size.
    if (window_.image_.size() != size()) window_.RegenImage();
    p.drawImage(0, 0, window_.image_);
  }
  void mouseMoveEvent(QMouseEvent* e) override { window_.MouseAt(e->position().toPoint()); }
  void contextMenuEvent(QContextMenuEvent* e) override {
    // Saving the menu position makes HotSpotAtMouse and JumpToNearest act at the right-click
    // point; it is box-relative, like the hot spot rectangles, since the image is drawn at 0,0.
    window_.lastMouse_ = e->pos();
    window_.ShowContextMenu(e->globalPos());
  }

 private:
  ProfileWindow& window_;
};

// The fonts start from the box's own font, so ReadFont falls back to it when keys are absent. The
// read-out spans three rows on the left; the box, the scroll bar and the zoom panel stack in the
// stretching right column.
ProfileWindow::ProfileWindow(maplib::IniFile& ini, QWidget* parent) : QMainWindow(parent), ini_(ini) {
  setObjectName("TfProfile");
  setWindowTitle("Path Profile");
  auto* central = new QWidget(this);
  auto* grid = new QGridLayout(central);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  readout_ = new QPlainTextEdit(central);
  readout_->setObjectName("ProfileInfo");
  readout_->setReadOnly(true);
  readout_->setLineWrapMode(QPlainTextEdit::NoWrap);
  readout_->setFixedWidth(150);
  box_ = new ProfileBox(*this);
  scrollBar_ = new QScrollBar(Qt::Horizontal, central);
  scrollBar_->setObjectName("HSB");
  scrollBar_->setRange(0, kScrollMax);
  auto* zoomPanel = new QWidget(central);
  zoomPanel->setObjectName("ZoomPanel");
  auto* zl = new QHBoxLayout(zoomPanel);
  zl->setContentsMargins(0, 0, 0, 0);
  zl->addWidget(new QLabel("Zoom", zoomPanel));
  zl->addWidget(new QLabel("-", zoomPanel));
  zoomBar_ = new QScrollBar(Qt::Horizontal, zoomPanel);
  zoomBar_->setObjectName("ZoomSB");
  zoomBar_->setRange(0, kZoomMax);
  zoomBar_->setMinimumWidth(150);
  zl->addWidget(zoomBar_, 1);
  zl->addWidget(new QLabel("+", zoomPanel));
  auto* unZoom = new QToolButton(zoomPanel);
  unZoom->setObjectName("btUnZoom");
  unZoom->setText("1:1");
  unZoom->setToolTip("Un Zoom Profile");
  zl->addWidget(unZoom);
  grid->addWidget(readout_, 0, 0, 3, 1);
  grid->addWidget(box_, 0, 1);
  grid->addWidget(scrollBar_, 1, 1);
  grid->addWidget(zoomPanel, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  setCentralWidget(central);
  // Moving either bar re-syncs and redraws; SyncScrollBars resets values only with signals
  // blocked, so it does not call back into here.
  for (QScrollBar* bar : {scrollBar_, zoomBar_})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      SyncScrollBars();
      RegenImage();
    });
  connect(unZoom, &QToolButton::clicked, this, &ProfileWindow::UnZoom);

  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("E&xport to Printer, Clipboard, File...", this, &ProfileWindow::Export);
  file->addAction("&Close", this, &QWidget::close);
  QMenu* props = menuBar()->addMenu("&Properties");
  smoothAction_ = props->addAction("&Smooth Profile");
  smoothAction_->setCheckable(true);
  connect(smoothAction_, &QAction::toggled, this, [this](bool on) {
    style_.smooth = on;
    RegenImage();
  });
  props->addAction("&Line Color", this, &ProfileWindow::ChooseLineColour);
  props->addAction("&Title Font", this, [this] { ChooseFont(ChartFont::Title); });
  props->addAction("&Grid Font", this, [this] { ChooseFont(ChartFont::Grid); });
  props->addAction("&WPName Font", this, [this] { ChooseFont(ChartFont::Label); });
  props->addAction("&Axis, Title Options", this, &ProfileWindow::AxisOptions);

  // Settings.
  style_.titleFont = style_.gridFont = style_.labelFont = box_->font();
  // Without stored values the window opens at 900×440 and at (10, 10).
  resize(ini_.ReadInteger(kSection, "Width", 900), ini_.ReadInteger(kSection, "Height", 440));
  move(ini_.ReadInteger(kSection, "Left", 10), ini_.ReadInteger(kSection, "Top", 10));
  style_.smooth = ini_.ReadBool(kSection, "SmoothProfile", true);
  smoothAction_->setChecked(style_.smooth);
  style_.lineColour = FromBgr(ini_.ReadInteger(kSection, "LineColor", 0xFF0000));
  ReadFont(ini_, "TitleFont", style_.titleFont, style_.titleColour);
  ReadFont(ini_, "GridFont", style_.gridFont, style_.gridColour);
  ReadFont(ini_, "AnnoFont", style_.labelFont, style_.labelColour);
  style_.incStats = ini_.ReadBool(kSection, "IncStats", true);
  style_.autoMax = ini_.ReadBool(kSection, "AutoMax", true);
  style_.autoMin = ini_.ReadBool(kSection, "AutoMin", true);
  // The limits are kept in metres.
  style_.plotMax = ReadLimit(ini_, "PlotMax", 3000);
  style_.plotMin = ReadLimit(ini_, "PlotMin", 0);
  // With no profile yet there are fewer than 20 samples, so both bars start disabled.
  SyncScrollBars();
}

// Settings reach the ini file only when the window is destroyed.
ProfileWindow::~ProfileWindow() { SaveSettings(); }

void ProfileWindow::SaveSettings() {
  ini_.WriteInteger(kSection, "Width", width());
  ini_.WriteInteger(kSection, "Height", height());
  ini_.WriteInteger(kSection, "Top", y());
  ini_.WriteInteger(kSection, "Left", x());
  ini_.WriteBool(kSection, "SmoothProfile", style_.smooth);
  ini_.WriteInteger(kSection, "LineColor", ToBgr(style_.lineColour));
  WriteFont(ini_, "TitleFont", style_.titleFont, style_.titleColour);
  WriteFont(ini_, "GridFont", style_.gridFont, style_.gridColour);
  WriteFont(ini_, "AnnoFont", style_.labelFont, style_.labelColour);
  ini_.WriteBool(kSection, "IncStats", style_.incStats);
  ini_.WriteBool(kSection, "AutoMax", style_.autoMax);
  ini_.WriteBool(kSection, "AutoMin", style_.autoMin);
  ini_.WriteFloat(kSection, "PlotMax", style_.plotMax);
  ini_.WriteFloat(kSection, "PlotMin", style_.plotMin);
}

QWidget* ProfileWindow::Box() const { return box_; }

// The profile is copied, so Title edits and PixelX writes stay in the window's copy. The read-out
// is cleared so it does not show the previous profile's figures, and UnZoom resets the view and
// draws.
void ProfileWindow::RegisterProfile(const maplib::ElevProfile& profile, geodesy::DistanceUnit elevationUnit,
                                    geodesy::DistanceUnit distanceUnit) {
  profile_ = profile;
  style_.elevationUnit = elevationUnit;
  style_.distanceUnit = distanceUnit;
  readout_->clear();
  UnZoom();
}

void ProfileWindow::UnZoom() {
  // Blocking both bars stops each setValue from triggering its own redraw through the valueChanged
  // handlers; one redraw follows instead.
  const QSignalBlocker a(zoomBar_), b(scrollBar_);
  zoomBar_->setValue(0);
  scrollBar_->setValue(0);
  SyncScrollBars();
  RegenImage();
}

// ProfileRange shows every sample below 20, so the bars are disabled there and zeroed without
// signals. The page step is a tenth of the scroll range and the single step a twentieth.
void ProfileWindow::SyncScrollBars() {
  const bool enough = profile_.Points.size() >= 20;
  for (QScrollBar* bar : {zoomBar_, scrollBar_}) {
    bar->setEnabled(enough);
    if (!enough) {
      const QSignalBlocker block(bar);
      bar->setValue(0);
    }
  }
  scrollBar_->setPageStep(kScrollMax / 10);
  scrollBar_->setSingleStep(kScrollMax / 20);
}

VisibleRange ProfileWindow::Range() const {
  return ProfileRange(static_cast<int>(profile_.Points.size()), zoomBar_->value(), zoomBar_->maximum(),
                      scrollBar_->value(), scrollBar_->maximum());
}

// hotSpots_ is refilled on every render, exports at other sizes included, which is why the export
// paths redraw for the screen afterwards.
QString ProfileWindow::RenderProfile(QPainter& painter, const QRect& rect, int dpi) {
  const VisibleRange r = Range();
  return DrawProfile(painter, profile_, style_, r.last, r.first, rect, dpi, &hotSpots_);
}

// The image is at least 1×1. The dots-per-metre come from ppi / 0.0254, 72 ppi giving 2835, so the
// image's logical dpi, which the font metrics use, agrees with the dpi ChartPainter scales lines
// by, and saved bitmaps carry that resolution.
QImage ProfileWindow::ProfileImage(int width, int height, int ppi) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  const int dpm = static_cast<int>(std::lround(ppi / 0.0254));
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  RenderProfile(p, image.rect(), ppi);
  return image;
}

void ProfileWindow::RegenImage() {
  // A call made while a render is already under way returns without drawing.
  if (painting_) return;
  painting_ = true;
  image_ = ProfileImage(box_->width(), box_->height(), box_->logicalDpiX());
  painting_ = false;
  box_->update();
}

void ProfileWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  RegenImage();
}

// The read-out needs at least two samples. When the pointer is beyond the box's width, or no
// sample was drawn, the previous read-out stays.
void ProfileWindow::MouseAt(const QPoint& p) {
  lastMouse_ = p;
  if (profile_.Points.size() < 2) {
    readout_->clear();
    return;
  }
  // The box-relative x and PixelX share a frame, since the image is rendered with its rectangle at
  // 0,0.
  const int a = FindNearestSample(profile_, p.x(), box_->width());
  if (a < 0) return;
  readout_->setPlainText(ProfileReadout(profile_, style_, a));
}

const ChartHotSpot* ProfileWindow::HotSpotAtMouse() const {
  for (const ChartHotSpot& s : hotSpots_)
    if (s.rect.adjusted(0, 0, 1, 1).contains(lastMouse_)) return &s;  // edges included
  return nullptr;
}

QString ProfileWindow::PropertiesCaption() const {
  const ChartHotSpot* s = HotSpotAtMouse();
  return s ? s->caption + " Properties" : QString();
}

void ProfileWindow::JumpToNearest() {
  const int a = FindNearestSample(profile_, lastMouse_.x(), box_->width());
  // jumpTo is an optional callback; without it, nothing happens.
  if (a < 0 || !jumpTo) return;
  // Samples are in the grid's datum; the map takes NAD27.
  jumpTo(maplib::ElevationMapPosition(profile_.Points[static_cast<size_t>(a)].Position));
}

// The Properties item is always created but shown only over a hot spot; the font kind is captured
// by value, and the local menu takes its action and connection with it.
void ProfileWindow::ShowContextMenu(const QPoint& global) {
  QMenu menu(this);
  menu.addAction("Jump To Nearest", this, &ProfileWindow::JumpToNearest);
  QAction* props = menu.addAction("Properties");
  props->setVisible(false);
  if (const ChartHotSpot* s = HotSpotAtMouse()) {
    props->setVisible(true);
    props->setText(s->caption + " Properties");
    const ChartFont which = s->font;
    connect(props, &QAction::triggered, this, [this, which] { ChooseFont(which); });
  }
  menu.exec(global);
}

// Only the font changes here, not its colour; cancelling the dialog leaves the font as it was.
void ProfileWindow::ChooseFont(ChartFont which) {
  QFont& font = which == ChartFont::Title  ? style_.titleFont
                : which == ChartFont::Grid ? style_.gridFont
                                           : style_.labelFont;
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, this, {}, QFontDialog::ScalableFonts);
  if (!ok) return;
  font = chosen;
  RegenImage();
}

// A cancelled colour dialog returns an invalid colour, which leaves the line colour as it was.
void ProfileWindow::ChooseLineColour() {
  const QColor c = QColorDialog::getColor(style_.lineColour, this);
  if (!c.isValid()) return;
  style_.lineColour = c;
  RegenImage();
}

// Checkbox, title and limit edits write to style_ and profile_.Title as they happen, so Apply only
// redraws, and the redraw after exec runs however the dialog closes.
void ProfileWindow::AxisOptions() {
  QDialog d(this);
  d.setObjectName("TfProfOpt");
  d.setWindowTitle("Profile Options");
  auto* layout = new QVBoxLayout(&d);
  auto* axis = new QGroupBox("Elevation (Y) axis scale", &d);
  auto* ag = new QGridLayout(axis);
  ag->addWidget(new QLabel("Auto", axis), 0, 0);
  auto* cbMax = new QCheckBox("Maximum Elevation:", axis);
  auto* cbMin = new QCheckBox("Minimum Elevation:", axis);
  auto* eMax = new QLineEdit(axis);
  auto* eMin = new QLineEdit(axis);
  cbMax->setObjectName("cbMax");
  cbMin->setObjectName("cbMin");
  eMax->setObjectName("eMax");
  eMin->setObjectName("eMin");
  ag->addWidget(cbMax, 1, 0);
  ag->addWidget(eMax, 1, 1);
  ag->addWidget(cbMin, 2, 0);
  ag->addWidget(eMin, 2, 1);
  auto* titles = new QGroupBox("Title Settings", &d);
  auto* tf = new QFormLayout(titles);
  auto* eTitle = new QLineEdit(ToQt(profile_.Title), titles);
  eTitle->setObjectName("eTitle");
  auto* cbStats = new QCheckBox("Include Elevation Statistics", titles);
  cbStats->setObjectName("cbStats");
  tf->addRow("Profile Title", eTitle);
  tf->addRow(cbStats);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &d);
  QPushButton* apply = buttons->addButton("&Apply", QDialogButtonBox::ApplyRole);
  layout->addWidget(axis);
  layout->addWidget(titles);
  layout->addWidget(buttons);
  // The limits are kept in metres but shown in the elevation unit.
  const auto shown = [&](long double metres) {
    return ToQt(geodesy::DistanceText(geodesy::Distance{metres, geodesy::kMeters}, style_.elevationUnit));
  };
  cbMax->setChecked(style_.autoMax);
  cbMin->setChecked(style_.autoMin);
  cbStats->setChecked(style_.incStats);
  eMax->setText(shown(style_.plotMax));
  eMin->setText(shown(style_.plotMin));
  eMax->setEnabled(!style_.autoMax);
  eMin->setEnabled(!style_.autoMin);
  connect(cbMax, &QCheckBox::toggled, &d, [&](bool on) {
    style_.autoMax = on;
    eMax->setEnabled(!on);
  });
  connect(cbMin, &QCheckBox::toggled, &d, [&](bool on) {
    style_.autoMin = on;
    eMin->setEnabled(!on);
  });
  connect(cbStats, &QCheckBox::toggled, &d, [&](bool on) { style_.incStats = on; });
  connect(eTitle, &QLineEdit::textChanged, &d, [&](const QString& t) { profile_.Title = FromQt(t); });
  // The text is parsed against the present limit in the elevation unit, the result is stored back
  // in metres, and the edit is rewritten with the formatted text.
  const auto readLimit = [&](QLineEdit* edit, long double& limit) {
    geodesy::Distance d;
    std::string text;
    const geodesy::Distance present =
        geodesy::ConvertDistance(geodesy::Distance{limit, geodesy::kMeters}, style_.elevationUnit);
    geodesy::ParseAndFormatDistance(FromQt(edit->text()), present, d, text);
    limit = geodesy::DistToMeters(d).Value;
    edit->setText(ToQt(text));
  };
  connect(eMax, &QLineEdit::editingFinished, &d, [&] { readLimit(eMax, style_.plotMax); });
  connect(eMin, &QLineEdit::editingFinished, &d, [&] { readLimit(eMin, style_.plotMin); });
  connect(apply, &QPushButton::clicked, this, &ProfileWindow::RegenImage);
  connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  d.adjustSize();
  // The dialog is placed just left of the window, held at 0 or more on both axes.
  d.move(std::max(0, x() - d.width()), std::max(0, y() + 10));
  d.exec();
  RegenImage();
}

// ProfileImage refilled hotSpots_ and PixelX for the export size; redrawing restores them for the
// on-screen box.
void ProfileWindow::ExportToClipboard(int width, int height, int ppi) {
  QApplication::clipboard()->setImage(ProfileImage(width, height, ppi));
  RegenImage();
}

// Missing parent folders are created first, with their errors ignored; the image is always saved
// as BMP whatever the extension, and the save's result is returned.
bool ProfileWindow::ExportToFile(const std::filesystem::path& file, int width, int height, int ppi) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const bool ok = ProfileImage(width, height, ppi).save(QString::fromStdString(file.string()), "BMP");
  RegenImage();
  return ok;
}

void ProfileWindow::Export() {
  QDialog d(this);
  d.setObjectName("TfExportProfile");
  d.setWindowTitle("Export Profile");
  auto* layout = new QVBoxLayout(&d);
  auto* dest = new QGroupBox("Export Profile to", &d);
  auto* dl = new QGridLayout(dest);
  auto* toPrinter = new QRadioButton("Printer:", dest);
  auto* toClipboard = new QRadioButton("Clipboard", dest);
  auto* toFile = new QRadioButton("File:", dest);
  auto* eFilename = new QLineEdit(dest);
  auto* browse = new QPushButton("...", dest);
  dl->addWidget(toPrinter, 0, 0);
  dl->addWidget(toClipboard, 1, 0);
  dl->addWidget(toFile, 2, 0);
  dl->addWidget(eFilename, 2, 1);
  dl->addWidget(browse, 2, 2);
  auto* setup = new QGroupBox("Clipboard / File Setup", &d);
  auto* sf = new QFormLayout(setup);
  auto* eWidthInch = new QLineEdit(setup);
  auto* eHeightInch = new QLineEdit(setup);
  auto* eWidthPixel = new QLineEdit(setup);
  auto* eHeightPixel = new QLineEdit(setup);
  auto* ePPI = new QLineEdit(setup);
  sf->addRow("Width (inches)", eWidthInch);
  sf->addRow("Height (inches)", eHeightInch);
  sf->addRow("Width (pixels)", eWidthPixel);
  sf->addRow("Height (pixels)", eHeightPixel);
  sf->addRow("Pixels / Inch", ePPI);
  auto* titleBox = new QGroupBox("Profile Title", &d);
  auto* tl = new QVBoxLayout(titleBox);
  auto* eTitle = new QLineEdit(titleBox);
  eTitle->setToolTip("Title placed at profile's bottom");
  tl->addWidget(eTitle);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  layout->addWidget(dest);
  layout->addWidget(setup);
  layout->addWidget(titleBox);
  layout->addWidget(buttons);

  // Trimmed text is read as a double, and def is used when it is not a number.
  const auto number = [](QLineEdit* e, double def) {
    bool ok = false;
    const double v = e->text().trimmed().toDouble(&ok);
    return ok ? v : def;
  };
  // Resolution is clamped to 36..2000 ppi, width to 200..10000 px and height to 100..10000 px.
  const auto ppi = [&] { return std::clamp(number(ePPI, 72), 36.0, 2000.0); };
  const auto widthPix = [&] { return std::clamp(static_cast<int>(number(eWidthPixel, 300)), 200, 10000); };
  const auto heightPix = [&] { return std::clamp(static_cast<int>(number(eHeightPixel, 100)), 100, 10000); };
  // The inch fields are rewritten to four decimals and the pixels derived from them: 5 in at 72
  // ppi gives 360 px. The pixel fields are not clamped here; widthPix and heightPix clamp later.
  const auto inchesToPixels = [&] {
    eWidthInch->setText(QString::number(number(eWidthInch, 5), 'f', 4));
    eHeightInch->setText(QString::number(number(eHeightInch, 3), 'f', 4));
    eWidthPixel->setText(QString::number(std::lround(number(eWidthInch, 5) * ppi())));
    eHeightPixel->setText(QString::number(std::lround(number(eHeightInch, 3) * ppi())));
  };
  // For example, 150 px becomes 200 by the clamp, and 200 / 72 gives 2.7778 in.
  const auto pixelsToInches = [&] {
    eWidthPixel->setText(QString::number(widthPix()));
    eHeightPixel->setText(QString::number(heightPix()));
    eWidthInch->setText(QString::number(widthPix() / ppi(), 'f', 4));
    eHeightInch->setText(QString::number(heightPix() / ppi(), 'f', 4));
  };
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  // The file fields are enabled only for a file, the size group is disabled for the printer, and
  // the OK button's label follows.
  const auto choose = [&] {
    eFilename->setEnabled(toFile->isChecked());
    browse->setEnabled(toFile->isChecked());
    setup->setEnabled(!toPrinter->isChecked());
    ok->setText(toPrinter->isChecked() ? "Print" : "Export");
  };
  // Settings.
  eWidthInch->setText(ToQt(ini_.ReadString(kExportSection, "Width", "5.0")));
  eHeightInch->setText(ToQt(ini_.ReadString(kExportSection, "Height", "2.0")));
  ePPI->setText(ToQt(ini_.ReadString(kExportSection, "PPI", "72")));
  eFilename->setText(ToQt(ini_.ReadString(kExportSection, "Filename", "profile.bmp")));
  // Code 1 is the clipboard, 2 a file and anything else the printer, the same codes that are
  // written back.
  const int destination = ini_.ReadInteger(kExportSection, "Destination", 0);
  (destination == 1 ? toClipboard : destination == 2 ? toFile : toPrinter)->setChecked(true);
  eTitle->setText(ToQt(profile_.Title));
  // The resolution is clamped and reformatted before the pixels are derived, so a stored
  // out-of-range PPI is corrected first.
  ePPI->setText(QString::number(ppi(), 'f', 4));
  inchesToPixels();
  choose();
  for (QRadioButton* r : {toPrinter, toClipboard, toFile}) connect(r, &QRadioButton::toggled, &d, choose);
  connect(ePPI, &QLineEdit::editingFinished, &d, [&] {
    ePPI->setText(QString::number(ppi(), 'f', 4));
    inchesToPixels();
  });
  for (QLineEdit* e : {eWidthInch, eHeightInch}) connect(e, &QLineEdit::editingFinished, &d, inchesToPixels);
  for (QLineEdit* e : {eWidthPixel, eHeightPixel}) connect(e, &QLineEdit::editingFinished, &d, pixelsToInches);
  connect(browse, &QPushButton::clicked, &d, [&] {
    const QString f =
        QFileDialog::getSaveFileName(&d, "Export Profile Image To", eFilename->text(), "Windows Bitmap (*.bmp)");
    if (!f.isEmpty()) eFilename->setText(f.endsWith(".bmp", Qt::CaseInsensitive) ? f : f + ".bmp");
  });
  connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  // The fields are written back whether the dialog was accepted or cancelled.
  const int result = d.exec();
  ini_.WriteString(kExportSection, "Width", FromQt(eWidthInch->text()));
  ini_.WriteString(kExportSection, "Height", FromQt(eHeightInch->text()));
  ini_.WriteString(kExportSection, "PPI", FromQt(ePPI->text()));
  ini_.WriteString(kExportSection, "Filename", FromQt(eFilename->text()));
  ini_.WriteInteger(kExportSection, "Destination", toClipboard->isChecked() ? 1 : toFile->isChecked() ? 2 : 0);
  ini_.WriteString(kExportSection, "Title", FromQt(eTitle->text()));
  // On cancel the profile's title stays unchanged.
  if (result != QDialog::Accepted) {
    RegenImage();
    return;
  }
  profile_.Title = FromQt(eTitle->text());
  // The rounded ppi serves as both the image resolution and DrawProfile's dpi.
  const int w = widthPix(), h = heightPix(), dpi = static_cast<int>(std::lround(ppi()));
  if (toClipboard->isChecked()) {
    ExportToClipboard(w, h, dpi);
  } else if (toFile->isChecked()) {
    ExportToFile(FromQt(eFilename->text()), w, h, dpi);
  } else if (print) {
    print(*this);
  }
  // The on-screen image and hot spots are restored after any export.
  RegenImage();
}

}  // namespace viewer
