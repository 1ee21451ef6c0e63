/*
 * Builds and fills two pages of the waypoint editor: "Links" (slide show flag, hyperlink, extra
 * meta tags) and "DXF Drawing" (survey drawing file, units, scale, line, rotation, offset and the
 * point of beginning). Each widget's handler writes straight into the edited copy copy_ and then
 * calls AnnModified, or DxfChanged for DXF settings, which also applies at once when
 * "Automatically Apply Changes" is ticked. The Fill methods push copy_ back into the widgets.
 * While filling_ is above zero the guarded handlers return early, so a refill is not taken for a
 * user edit. PobCircle turns clicks and mouse moves into pixel offsets from its centre, which
 * MovePointOfBeginning and the hover label turn into a shift of the position.
 */
#include "viewer/waypoints/waypointeditor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "annotations/tokens.h"
#include "common/numtext.h"
#include "geodesy/coordformat.h"
#include "geodesy/coordparse.h"
#include "geodesy/distance.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "maplib/inifile.h"
#include "viewer/mapwindow/annotationdocument.h"
#include "viewer/qtext.h"
#include "viewer/waypoints/annotationlink.h"
#include "viewer/waypoints/editorparts.h"
#include "viewer/waypoints/tokenhelper.h"
#include "viewer/waypoints/waypointeditmodel.h"

namespace viewer {

using namespace editorparts;

// The DXF page's circle: a click moves the point of beginning, the mouse over it says by
// how much.
class PobCircle : public QWidget {
 public:
  // The 81 by 81 widget has its centre at (40, 40), so offsets run from -40 to 40 on each axis;
  // mouse tracking lets moves without a pressed button reach mouseMoveEvent.
  explicit PobCircle(QWidget* parent) : QWidget(parent) {
    setFixedSize(81, 81);
    setMouseTracking(true);
    setObjectName("PobCircle");
  }
  // Both callbacks get the offset from the centre in pixels, with y growing downwards; an unset
  // callback is skipped.
  std::function<void(int dx, int dy)> clicked;
  std::function<void(int dx, int dy)> hovered;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette().base());
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    const QPoint c = rect().center();
    p.drawLine(c.x() - 4, c.y(), c.x() + 4, c.y());
    p.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // A click at (50, 30) gives dx = 10, dy = -10, which is right of and above the centre.
    const QPoint d = e->position().toPoint() - rect().center();
    if (clicked) clicked(d.x(), d.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint d = e->position().toPoint() - rect().center();
    if (hovered) hovered(d.x(), d.y());
  }
};

// ---- Links ----

void WaypointEditor::BuildLinksPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  slide_ = new QCheckBox("Include this coordinate in the Slide Show", page);
  slide_->setObjectName("Slide");
  v->addWidget(slide_);
  connect(slide_, &QCheckBox::toggled, this, [this](bool on) {
    copy_.Style.Slide = on;
    AnnModified();
  });
  auto* linkBox = new QGroupBox("Hyperlink", page);
  auto* lv = new QVBoxLayout(linkBox);
  link_ = new QLineEdit(linkBox);
  link_->setObjectName("Link");
  lv->addWidget(link_);
  auto* row = new QHBoxLayout;
  auto* browse = new QPushButton("&Browse for file", linkBox);
  auto* clear = new QPushButton("&Clear", linkBox);
  auto* test = new QPushButton("&Test Link", linkBox);
  test->setObjectName("TestLink");
  row->addWidget(browse);
  row->addWidget(clear);
  row->addWidget(test);
  row->addStretch(1);
  lv->addLayout(row);
  v->addWidget(linkBox);
  // Every change lands here, whether typed or set by Browse or Clear; during a refill filling_
  // stops it from writing back the text just taken from copy_.
  connect(link_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (filling_ > 0) return;
    copy_.Style.Link = FromQt(t);
    AnnModified();
  });
  connect(browse, &QPushButton::clicked, this, [this] {
    // The dialog opens in the folder of the annotation's source file and preselects the last
    // filter, "All Files"; the chosen file goes into the line edit, whose textChanged handler
    // stores it.
    QFileDialog dialog(this, "Coordinate Hyperlink",
                       ToQt(std::filesystem::path(copy_.SourceFile).parent_path().string()));
    const QStringList filters = {"Graphics (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)",
                                 "JPEG Image File (*.jpg)",
                                 "JPEG Image File (*.jpeg)",
                                 "Bitmaps (*.bmp)",
                                 "Wave (*.wav)",
                                 "All Files (*)"};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.back());
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      link_->setText(dialog.selectedFiles().first());
  });
  // Clearing also fires textChanged, so the stored link becomes empty.
  connect(clear, &QPushButton::clicked, link_, &QLineEdit::clear);
  connect(test, &QPushButton::clicked, this,
          [this] { OpenAnnotationLink(ui_, FromQt(link_->text()), copy_.SourceFile); });
  auto* tagsBox = new QGroupBox("Additional <Meta> Tags", page);
  auto* tv = new QVBoxLayout(tagsBox);
  passThrough_ = new QPlainTextEdit(tagsBox);
  passThrough_->setObjectName("PassThrough");
  tv->addWidget(passThrough_);
  v->addWidget(tagsBox, 1);
  // The whole text is stored on each change, with the same refill guard as the link.
  connect(passThrough_, &QPlainTextEdit::textChanged, this, [this] {
    if (filling_ > 0) return;
    copy_.PassThrough = FromQt(passThrough_->toPlainText());
    AnnModified();
  });
  pages_->addTab(page, "Links");
}

void WaypointEditor::FillLinksPage() {
  slide_->setChecked(copy_.Style.Slide);
  link_->setText(ToQt(copy_.Style.Link));
  passThrough_->setPlainText(ToQt(copy_.PassThrough));
}

// ---- DXF ----

void WaypointEditor::BuildDxfPage() {
  auto* page = new QWidget;
  auto* h = new QHBoxLayout(page);
  auto* form = new QFormLayout;
  h->addLayout(form, 1);
  auto* fileRow = new QHBoxLayout;
  dxfFile_ = new QLineEdit(page);
  dxfFile_->setObjectName("DxfFile");
  auto* browse = new QToolButton(page);
  browse->setText("...");
  fileRow->addWidget(dxfFile_, 1);
  fileRow->addWidget(browse);
  form->addRow("DXF File", fileRow);
  dxfUnits_ = new QComboBox(page);
  dxfUnits_->setObjectName("DxfUnits");
  // Index 0 is a prompt, so unit k of DxfUnits() sits at index k + 1.
  dxfUnits_->addItem(kDxfUnitPrompt);
  for (const DxfUnit& u : DxfUnits()) dxfUnits_->addItem(u.name);
  form->addRow("Survey Units", dxfUnits_);
  dxfScale_ = new QLineEdit(page);
  dxfScale_->setObjectName("DxfScale");
  form->addRow("Scale (meters per unit)", dxfScale_);
  auto* lineRow = new QHBoxLayout;
  // The colour button edits copy_.Style.DxfColor through the returned reference.
  lineRow->addWidget(ColourButton("DxfColor", [this]() -> annotations::BgrColor& { return copy_.Style.DxfColor; }));
  dxfWidth_ = new QSpinBox(page);
  dxfWidth_->setObjectName("DxfWidth");
  dxfWidth_->setRange(0, 100);
  dxfWidth_->setSuffix(" pt");
  lineRow->addWidget(dxfWidth_);
  lineRow->addStretch(1);
  form->addRow("Line Color, Width", lineRow);
  auto* rotRow = new QHBoxLayout;
  dxfRotation_ = new QDoubleSpinBox(page);
  dxfRotation_->setObjectName("DxfRotation");
  // The range is ±360 degrees with one decimal; the ±0.1 buttons below give finer steps than the 1
  // degree arrows, and setValue keeps their results inside the range.
  dxfRotation_->setRange(-360, 360);
  dxfRotation_->setDecimals(1);
  dxfRotation_->setSingleStep(1);
  auto* fineDown = new QToolButton(page);
  fineDown->setText("-0.1");
  auto* fineUp = new QToolButton(page);
  fineUp->setText("+0.1");
  rotRow->addWidget(dxfRotation_);
  rotRow->addWidget(fineDown);
  rotRow->addWidget(fineUp);
  rotRow->addStretch(1);
  form->addRow("Rotation", rotRow);
  dxfNoOffset_ = new QCheckBox("Remove Offset", page);
  dxfNoOffset_->setObjectName("DxfNoOffset");
  form->addRow("", dxfNoOffset_);
  // Northing and easting are shown only: FillDxfPage derives them from the position, and they
  // change through the circle.
  pobNorthing_ = new QLineEdit(page);
  pobNorthing_->setObjectName("PobNorthing");
  pobNorthing_->setReadOnly(true);
  pobEasting_ = new QLineEdit(page);
  pobEasting_->setObjectName("PobEasting");
  pobEasting_->setReadOnly(true);
  form->addRow("POB Northing", pobNorthing_);
  form->addRow("POB Easting", pobEasting_);
  autoApply_ = new QCheckBox("Automatically Apply Changes", page);
  autoApply_->setObjectName("AutoApply");
  form->addRow("", autoApply_);

  auto* pobCol = new QVBoxLayout;
  h->addLayout(pobCol);
  pobCol->addWidget(new QLabel("Move Point of Beginning", page));
  pob_ = new PobCircle(page);
  pobCol->addWidget(pob_, 0, Qt::AlignHCenter);
  pobText_ = new QLabel(page);
  pobText_->setObjectName("PobText");
  pobText_->setWordWrap(true);
  pobText_->setFixedWidth(150);
  pobCol->addWidget(pobText_);
  pobCol->addStretch(1);
  // Hovering only updates the label with the shift a click at that spot would make; the click
  // applies it.
  pob_->clicked = [this](int dx, int dy) { MovePointOfBeginning(dx, dy); };
  pob_->hovered = [this](int dx, int dy) { pobText_->setText(ToQt(PobHoverText(PobShiftAt(dx, dy)))); };

  connect(browse, &QToolButton::clicked, this, [this] {
    // The dialog remembers its folder in dxfInitialDir_; a cancelled dialog returns an empty name
    // and changes nothing.
    const QString f =
        QFileDialog::getOpenFileName(this, "DXF Survey Drawing", ToQt(dxfInitialDir_), "DXF Files (*.dxf)");
    if (f.isEmpty()) return;
    dxfInitialDir_ = FromQt(QFileInfo(f).absolutePath());
    // setText does not raise textEdited, so the path is also stored in copy_ here.
    dxfFile_->setText(f);
    copy_.Style.DxfFile = FromQt(f);
    DxfChanged();
  });
  connect(dxfFile_, &QLineEdit::textEdited, this, [this](const QString& t) {
    copy_.Style.DxfFile = FromQt(t);
    DxfChanged();
  });
  connect(dxfUnits_, &QComboBox::activated, this, [this](int i) {
    // Index 0 is the prompt. Picking unit k stores its metres per unit as the scale, shows that
    // with six decimals and puts the box back on the prompt.
    if (i < 1) return;
    copy_.Style.DxfScale = DxfUnits()[i - 1].metres;
    // filling_ is raised so that handlers checking it ignore these programmatic changes;
    // DxfChanged then runs once after it drops.
    ++filling_;
    dxfScale_->setText(ToQt(common::FixedText(copy_.Style.DxfScale, 6)));
    dxfUnits_->setCurrentIndex(0);
    --filling_;
    DxfChanged();
  });
  connect(dxfScale_, &QLineEdit::textEdited, this, [this](const QString& t) {
    // Text that is not a number, such as a lone "-", is ignored, and the last valid scale stays in
    // copy_.
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return;
    copy_.Style.DxfScale = v;
    DxfChanged();
  });
  connect(dxfWidth_, &QSpinBox::valueChanged, this, [this](int w) {
    copy_.Style.DxfWidth = w;
    DxfChanged();
  });
  // While filling_ is raised, a stored rotation such as 12.34 shows as 12.3 without that rounded
  // value being written back to copy_.
  connect(dxfRotation_, &QDoubleSpinBox::valueChanged, this, [this](double r) {
    if (filling_ > 0) return;  // the box rounds to one decimal
    copy_.Style.DxfRotation = r;
    DxfChanged();
  });
  // Each press changes the box by 0.1 degree and goes through the valueChanged handler above, so
  // the new value is stored and the drawing is marked changed.
  connect(fineDown, &QToolButton::clicked, this, [this] { dxfRotation_->setValue(dxfRotation_->value() - 0.1); });
  connect(fineUp, &QToolButton::clicked, this, [this] { dxfRotation_->setValue(dxfRotation_->value() + 0.1); });
  connect(dxfNoOffset_, &QCheckBox::toggled, this, [this](bool on) {
    copy_.Style.DxfNoOffset = on;
    DxfChanged();
  });
  pages_->addTab(page, "DXF Drawing");
}

// Shared end of every DXF handler: it is ignored during a refill; otherwise the annotation is
// marked modified and, with auto-apply ticked, applied at once.
void WaypointEditor::DxfChanged() {
  if (filling_ > 0) return;
  AnnModified();
  if (autoApply_->isChecked()) ApplyNow();
}

void WaypointEditor::MovePointOfBeginning(int dx, int dy) {
  // The position is converted to NAD27 UTM, shifted there by the circle offset, and converted back
  // to latitude and longitude; if either conversion fails the annotation is left unchanged.
  geodesy::UtmCoord utm{0, 0, -1, geodesy::kNAD27};
  if (!geodesy::TryLatLonToUTM(copy_.Position, geodesy::kNAD27, -1, utm)) return;
  const geodesy::UtmCoord moved = viewer::MovePointOfBeginning(utm, PobShiftAt(dx, dy));
  geodesy::LatLon ll;
  if (!geodesy::TryUTMToLatLon(moved, geodesy::kNAD27, ll)) return;
  copy_.Position = ll;
  // The relative text and the UTM and screen caches were derived from the old position, so they
  // are reset along with it.
  copy_.RelText.clear();
  copy_.UTMCache.Zone = -1;
  copy_.ScreenCache = annotations::ScreenPlacement{};
  positionChanged_ = true;
  // The pages are refilled with filling_ raised so their handlers do not store the shown values
  // again; filling_ must drop before DxfChanged, which returns while it is raised.
  ++filling_;
  FillDxfPage();
  FillDetailsPage();
  --filling_;
  DxfChanged();
}

void WaypointEditor::FillDxfPage() {
  const annotations::AnnotationStyle& s = copy_.Style;
  dxfFile_->setText(ToQt(s.DxfFile));
  // The unit box always returns to its prompt; the scale field shows the stored metres per unit
  // with six decimals.
  dxfUnits_->setCurrentIndex(0);
  dxfScale_->setText(ToQt(common::FixedText(s.DxfScale, 6)));
  dxfWidth_->setValue(s.DxfWidth);
  dxfRotation_->setValue(static_cast<double>(s.DxfRotation));
  dxfNoOffset_->setChecked(s.DxfNoOffset);
  // The POB fields show the NAD27 UTM northing and easting with grouped digits and one decimal,
  // and are emptied when the position cannot be converted.
  geodesy::UtmCoord utm{0, 0, -1, geodesy::kNAD27};
  if (geodesy::TryLatLonToUTM(copy_.Position, geodesy::kNAD27, -1, utm)) {
    pobNorthing_->setText(ToQt(GroupedOneDecimal(utm.Northing)));
    pobEasting_->setText(ToQt(GroupedOneDecimal(utm.Easting)));
  } else {
    pobNorthing_->clear();
    pobEasting_->clear();
  }
}

}  // namespace viewer
