/*
 * Builds and fills the Symbol and Line tabs of the waypoint editor. Each Build method creates its
 * widgets, adds the tab to pages_ and connects the controls so that a change writes straight into
 * copy_.Style and calls AnnModified. Each Fill method goes the other way, loading copy_ into the
 * controls. The filling_ counter marks changes made by code, and the handlers that check it return
 * while it is positive. Icons come from the .bmp files in bmpDir_, listed by LoadIcons, and
 * picking one switches the symbol to an image and refills the page.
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

// ---- Symbol ----

void WaypointEditor::BuildSymbolPage() {
  auto* page = new QWidget;
  auto* h = new QHBoxLayout(page);
  auto* form = new QFormLayout;
  h->addLayout(form, 1);
  kind_ = Combo(page, kSymbolKindNames);
  kind_->setObjectName("SymKind");
  form->addRow("Type", kind_);
  // Distances are shown in the document's distance unit with two decimals, so the upper limit of
  // 1e7 is in those shown units, not in metres.
  const auto distance = [page](const char* name) {
    auto* s = new QDoubleSpinBox(page);
    s->setObjectName(name);
    s->setRange(0, 1e7);
    s->setDecimals(2);
    return s;
  };
  symX_ = distance("SymX");
  symY_ = distance("SymY");
  form->addRow("Width X", symX_);
  form->addRow("Height Y", symY_);
  symRotation_ = new QDoubleSpinBox(page);
  symRotation_->setObjectName("SymRotation");
  // With wrapping on, stepping past either end of 0 to 359.9 jumps to the other end, in steps of
  // 5.
  symRotation_->setRange(0, 359.9);
  symRotation_->setSingleStep(5);
  symRotation_->setDecimals(1);
  symRotation_->setWrapping(true);
  form->addRow("Rotation", symRotation_);
  auto* colours = new QHBoxLayout;
  colours->addWidget(new QLabel("Edge", page));
  // The accessor returns a reference into copy_, looked up each time it is called rather than
  // captured once here.
  colours->addWidget(
      ColourButton("SymColor", [this]() -> annotations::BgrColor& { return copy_.Style.Symbol.SymColor; }));
  colours->addWidget(new QLabel("Fill", page));
  colours->addWidget(
      ColourButton("SymFill", [this]() -> annotations::BgrColor& { return copy_.Style.Symbol.SymFill; }));
  colours->addStretch(1);
  form->addRow("Colors", colours);
  marker_ = new QSpinBox(page);
  marker_->setObjectName("SymMarker");
  marker_->setRange(-1, 100);
  form->addRow("Marker Width (pixels)", marker_);
  brush_ = Combo(page, kFillNames);
  brush_->setObjectName("SymBrush");
  form->addRow("Fill Style", brush_);
  symWidth_ = new QSpinBox(page);
  symWidth_->setObjectName("SymWidth");
  symWidth_->setRange(0, 100);
  form->addRow("Line Width", symWidth_);

  auto* iconCol = new QVBoxLayout;
  h->addLayout(iconCol, 1);
  icons_ = new QListWidget(page);
  icons_->setObjectName("Icons");
  icons_->setViewMode(QListView::IconMode);
  icons_->setIconSize(QSize(32, 32));
  icons_->setGridSize(QSize(44, 44));
  icons_->setResizeMode(QListView::Adjust);
  icons_->setMovement(QListView::Static);
  // The width fits four 44-pixel grid cells, both frame edges and 20 spare pixels; with a 1-pixel
  // frame that is 176 + 2 + 20 = 198.
  icons_->setFixedWidth(4 * 44 + 2 * icons_->frameWidth() + 20);
  iconCol->addWidget(icons_, 1);
  auto* fileRow = new QHBoxLayout;
  iconFile_ = new QLineEdit(page);
  iconFile_->setObjectName("SymImage");
  auto* reload = new QToolButton(page);
  reload->setText("R");
  reload->setToolTip("Reload the icons");
  auto* browse = new QToolButton(page);
  browse->setText("...");
  fileRow->addWidget(iconFile_, 1);
  fileRow->addWidget(reload);
  fileRow->addWidget(browse);
  iconCol->addLayout(fileRow);
  iconPreview_ = new QLabel(page);
  iconPreview_->setObjectName("IconPreview");
  iconPreview_->setFixedSize(64, 64);
  iconPreview_->setAlignment(Qt::AlignCenter);
  iconCol->addWidget(iconPreview_, 0, Qt::AlignHCenter);

  // Index -1 arrives when the combo has no current item and carries no kind. The kind decides
  // which other controls apply, so their enabled state is updated at once.
  connect(kind_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    copy_.Style.Symbol.SymKind = static_cast<uint8_t>(i);
    EnableSymbolControls();
    AnnModified();
  });
  // Converts a shown value to the stored metres; with a unit worth 1000 metres, 2.5 shown is
  // stored as 2500.
  const auto metres = [this](double shown) {
    return static_cast<long double>(shown) * geodesy::MetresPerUnit(document_.Environment().DistUnits);
  };
  connect(symX_, &QDoubleSpinBox::valueChanged, this, [this, metres](double v) {
    if (filling_ > 0) return;
    copy_.Style.Symbol.SymX = metres(v);
    AnnModified();
  });
  connect(symY_, &QDoubleSpinBox::valueChanged, this, [this, metres](double v) {
    if (filling_ > 0) return;
    copy_.Style.Symbol.SymY = metres(v);
    AnnModified();
  });
  connect(symRotation_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (filling_ > 0) return;  // the box rounds to one decimal
    copy_.Style.Symbol.SymRotation = v;
    AnnModified();
  });
  connect(marker_, &QSpinBox::valueChanged, this, [this](int v) {
    copy_.Style.Symbol.SymMarker = v;
    AnnModified();
  });
  connect(brush_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    copy_.Style.Symbol.SymBrush = static_cast<uint8_t>(i);
    AnnModified();
  });
  connect(symWidth_, &QSpinBox::valueChanged, this, [this](int v) {
    copy_.Style.Symbol.SymWidth = v;
    AnnModified();
  });
  // textEdited fires only on typing, not on setText, so filling the page never writes the path
  // back; for the same reason the browse handler below stores the chosen file itself.
  connect(iconFile_, &QLineEdit::textEdited, this, [this](const QString& t) {
    copy_.Style.Symbol.SymImage = FromQt(t);
    AnnModified();
  });
  connect(reload, &QToolButton::clicked, this, &WaypointEditor::LoadIcons);
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, "Browse for Symbol Image", ToQt(bmpDir_.string()),
                                                   "Bitmaps (*.bmp);;All Files (*)");
    // An empty result means the dialog was cancelled, and the current image is kept.
    if (f.isEmpty()) return;
    iconFile_->setText(f);
    copy_.Style.Symbol.SymImage = FromQt(f);
    AnnModified();
  });
  // The item's user data holds the full path set by LoadIcons. The click resets size and rotation
  // to 0 and makes the kind an image, then refills the page with filling_ raised so the distance
  // and rotation boxes skip writing back.
  connect(icons_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    copy_.Style.Symbol.SymImage = FromQt(item->data(Qt::UserRole).toString());
    copy_.Style.Symbol.SymX = copy_.Style.Symbol.SymY = copy_.Style.Symbol.SymRotation = 0;
    copy_.Style.Symbol.SymKind = annotations::kSymbolImage;
    AnnModified();
    ++filling_;
    FillSymbolPage();
    --filling_;
  });
  pages_->addTab(page, "Symbol");
}

void WaypointEditor::LoadIcons() {
  // Rebuilds the grid from scratch, so the reload button picks up files added or removed in
  // bmpDir_.
  icons_->clear();
  QDir dir(ToQt(bmpDir_.string()));
  QStringList files = dir.entryList({"*.bmp", "*.BMP", "*.Bmp"}, QDir::Files);
  // A file matched by more than one of the case variants would be listed twice, so duplicates are
  // removed. The sort then ignores case, putting B.bmp before c.bmp even though plain ordering
  // puts every uppercase name first.
  files.removeDuplicates();
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
  for (const QString& f : files) {
    QPixmap pm(dir.filePath(f));
    // A file that fails to load still gets an item, with an empty icon. A loaded one gets Qt's
    // heuristic mask, which makes a colour taken from a corner transparent.
    if (!pm.isNull()) pm.setMask(pm.createHeuristicMask());
    auto* item = new QListWidgetItem(QIcon(pm), QString(), icons_);
    item->setToolTip(f);
    item->setData(Qt::UserRole, dir.filePath(f));
  }
}

void WaypointEditor::EnableSymbolControls() {
  // SymbolControlsFor decides from the kind which controls apply; the marker, line width and
  // colour controls are left enabled for every kind.
  const SymbolControls c = SymbolControlsFor(copy_.Style.Symbol.SymKind);
  symX_->setEnabled(c.x);
  symY_->setEnabled(c.y);
  symRotation_->setEnabled(c.rotation);
  brush_->setEnabled(c.fill);
  iconPreview_->setVisible(c.iconPreview);
  if (!c.iconPreview) return;
  // The picture shows a moment later, so that clicking through the grid stays quick.
  QTimer::singleShot(850, this, [this] {
    QPixmap pm(ToQt(copy_.Style.Symbol.SymImage));
    if (!pm.isNull()) pm.setMask(pm.createHeuristicMask());
    // A missing or unreadable file clears the preview; otherwise the picture is scaled to fit 64
    // by 64 while keeping its proportions.
    iconPreview_->setPixmap(pm.isNull() ? QPixmap() : pm.scaled(64, 64, Qt::KeepAspectRatio));
  });
}

void WaypointEditor::FillSymbolPage() {
  const annotations::SymbolStyle& s = copy_.Style.Symbol;
  // Sizes are stored in metres and shown in the document's unit. The suffix is set on every fill
  // because the unit can change between fills. With a unit worth 1000 metres, 2500 stored shows as
  // 2.50.
  const long double perUnit = geodesy::MetresPerUnit(document_.Environment().DistUnits);
  const QString unit = ToQt(" " + geodesy::DistUnitAbbrev(document_.Environment().DistUnits));
  symX_->setSuffix(unit);
  symY_->setSuffix(unit);
  // A stored kind beyond the list shows as the last entry rather than a blank combo. Moving kind_
  // fires its handler, which stores the shown index and calls AnnModified.
  kind_->setCurrentIndex(std::min<int>(s.SymKind, annotations::kSymbolKindCount - 1));
  // These setValue calls fire valueChanged. Unless the caller has raised filling_, the handlers
  // write back the value rounded to two decimals, so a stored 1234.5678 metres in a one-metre unit
  // would become 1234.57.
  symX_->setValue(static_cast<double>(s.SymX / perUnit));
  symY_->setValue(static_cast<double>(s.SymY / perUnit));
  symRotation_->setValue(static_cast<double>(s.SymRotation));
  marker_->setValue(s.SymMarker);
  // Fill styles stored above 7 show as index 7.
  brush_->setCurrentIndex(std::min<int>(s.SymBrush, 7));
  symWidth_->setValue(s.SymWidth);
  iconFile_->setText(ToQt(s.SymImage));
  EnableSymbolControls();
}

// ---- Line ----

void WaypointEditor::BuildLinePage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* modes = new QGroupBox("Connect Coordinates w/ Line", page);
  auto* mv = new QVBoxLayout(modes);
  // The id of the clicked button is stored as LineMode, and FillLinePage selects the button with
  // that id, clamped to 2.
  lineMode_ = RadioGroup(modes, mv,
                         {"OFF before and after this coordinate", "ON before and after this coordinate",
                          "Begin line ON with this coordinate"});
  v->addWidget(modes);
  connect(lineMode_, &QButtonGroup::idClicked, this, [this](int id) {
    copy_.Style.Line.LineMode = static_cast<uint8_t>(id);
    AnnModified();
    // The same mode is mirrored on simpleLine_ with filling_ raised during the change. setChecked
    // does not emit idClicked, so the two groups do not echo each other.
    ++filling_;
    simpleLine_->button(id)->setChecked(true);
    --filling_;
  });
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  pen_ = Combo(page, kPenNames);
  pen_->setObjectName("LinePen");
  form->addRow("Style", pen_);
  lineWidth_ = new QSpinBox(page);
  lineWidth_->setObjectName("LineWidth");
  lineWidth_->setRange(0, 100);
  form->addRow("Width", lineWidth_);
  form->addRow("Color",
               ColourButton("LineColor", [this]() -> annotations::BgrColor& { return copy_.Style.Line.LineColor; }));
  v->addLayout(form);
  v->addStretch(1);
  connect(pen_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    copy_.Style.Line.LinePen = static_cast<uint8_t>(i);
    AnnModified();
  });
  connect(lineWidth_, &QSpinBox::valueChanged, this, [this](int w) {
    copy_.Style.Line.LineWidth = w;
    AnnModified();
  });
  pages_->addTab(page, "Line");
}

void WaypointEditor::FillLinePage() {
  const annotations::LineStyle& l = copy_.Style.Line;
  // Stored modes and pens beyond the known choices select the last button or pen instead of none.
  lineMode_->button(std::min<int>(l.LineMode, 2))->setChecked(true);
  pen_->setCurrentIndex(std::min<int>(l.LinePen, 4));
  lineWidth_->setValue(l.LineWidth);
}

}  // namespace viewer
