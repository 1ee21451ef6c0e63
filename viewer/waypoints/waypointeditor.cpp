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
#include "viewer/waypoints/tokenhelper.h"
#include "viewer/waypoints/waypointeditmodel.h"

namespace viewer {

// The DXF page's circle: a click moves the point of beginning, the mouse over it says by
// how much.
class PobCircle : public QWidget {
 public:
  explicit PobCircle(QWidget* parent) : QWidget(parent) {
    setFixedSize(81, 81);
    setMouseTracking(true);
    setObjectName("PobCircle");
  }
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
    const QPoint d = e->position().toPoint() - rect().center();
    if (clicked) clicked(d.x(), d.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint d = e->position().toPoint() - rect().center();
    if (hovered) hovered(d.x(), d.y());
  }
};

namespace {

constexpr char kDxfSection[] = "DXFImport";

QColor ToColor(annotations::BgrColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
annotations::BgrColor FromColor(const QColor& c) {
  return static_cast<annotations::BgrColor>(c.red()) | (static_cast<annotations::BgrColor>(c.green()) << 8) |
         (static_cast<annotations::BgrColor>(c.blue()) << 16);
}

// The stored description uses "|" for line breaks.
QString DescToEdit(const std::string& d) { return ToQt(d).replace('|', '\n'); }
std::string DescFromEdit(const QString& t) { return FromQt(QString(t).replace('\n', '|')); }

QString FontText(const annotations::TextStyle& t) {
  QString s = ToQt(t.FontName) + ", " + QString::number(t.FontSize) + "pt ";
  if (t.FontStyle & annotations::kBold) s += " Bold";
  if (t.FontStyle & annotations::kItalic) s += " Italic";
  if (t.FontStyle & annotations::kUnderline) s += " Underline";
  return s;
}

QButtonGroup* RadioGroup(QWidget* parent, QLayout* into, const std::vector<QString>& texts) {
  auto* group = new QButtonGroup(parent);
  for (size_t i = 0; i < texts.size(); ++i) {
    auto* r = new QRadioButton(texts[i], parent);
    group->addButton(r, static_cast<int>(i));
    into->addWidget(r);
  }
  return group;
}

QComboBox* Combo(QWidget* parent, const auto& names) {
  auto* c = new QComboBox(parent);
  for (const char* n : names) c->addItem(n);
  return c;
}

// A form row whose field is a layout: its label's mnemonic goes to `buddy`.
void AddRow(QFormLayout* form, const QString& text, QLayout* field, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  form->addRow(label, field);
}

std::string GroupedOneDecimal(long double v) { return geodesy::FormatGrouped(1, v); }

}  // namespace

WaypointEditor::WaypointEditor(AnnotationDocument& document, maplib::UserInterface& ui,
                               annotations::WaypointNotes& notes, maplib::IniFile& ini, std::filesystem::path bmpDir,
                               QWidget* parent)
    : QDialog(parent), document_(document), ui_(ui), notes_(notes), ini_(ini), bmpDir_(std::move(bmpDir)) {
  setObjectName("WaypointEditor");
  setWindowTitle("Edit Waypoint");
  tokenHelper_ = new TokenHelper(this);
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  layout->addWidget(pages_, 1);
  BuildSimplePage();
  BuildDetailsPage();
  BuildSymbolPage();
  BuildLinePage();
  BuildLinksPage();
  BuildDxfPage();

  auto* buttons = new QHBoxLayout;
  const auto button = [&](const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* useLast = button("Use Last", "UseLast");
  QPushButton* useFactory = button("Use Factory", "UseFactory");
  QPushButton* del = button("Delete", "Delete");
  buttons->addStretch(1);
  QPushButton* ok = button("OK", "OK");
  QPushButton* cancel = button("Cancel", "Cancel");
  QPushButton* apply = button("&Apply", "Apply");
  setMinimumWidth(660);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply, &QPushButton::clicked, this, &WaypointEditor::ApplyNow);
  connect(del, &QPushButton::clicked, this, &WaypointEditor::DeleteWaypoint);
  connect(useLast, &QPushButton::clicked, this, [this] { UseStyle(document_.DefaultStyle()); });
  connect(useFactory, &QPushButton::clicked, this, [this] { UseStyle(annotations::FactoryStyle()); });

  dxfInitialDir_ = ini_.ReadString(kDxfSection, "InitialDir", "");
  autoApply_->setChecked(ini_.ReadBool(kDxfSection, "AutoApply", true));
}

WaypointEditor::~WaypointEditor() = default;

void WaypointEditor::WriteSettings() {
  ini_.WriteString(kDxfSection, "InitialDir", dxfInitialDir_);
  ini_.WriteBool(kDxfSection, "AutoApply", autoApply_->isChecked());
}

void WaypointEditor::AnnModified() {
  if (filling_ == 0) modified_ = true;
}

QString WaypointEditor::Tokens(const QString& text) {
  const bool active = landSurveyActive && landSurveyActive();
  if (const auto edited = tokenHelper_->Edit(text, active)) return *edited;
  return text;
}

void WaypointEditor::ShowColour(QPushButton* b, annotations::BgrColor c) {
  QPixmap swatch(28, 14);
  swatch.fill(ToColor(c));
  b->setIcon(QIcon(swatch));
  b->setIconSize(swatch.size());
}

QPushButton* WaypointEditor::ColourButton(const QString& name, std::function<annotations::BgrColor&()> field) {
  auto* b = new QPushButton(this);
  b->setObjectName(name);
  b->setFixedWidth(48);
  b->setToolTip("Click to choose the color");
  refreshColours_.push_back([this, b, field] { ShowColour(b, field()); });
  connect(b, &QPushButton::clicked, this, [this, b, field] {
    const QColor c = QColorDialog::getColor(ToColor(field()), this, "Color");
    if (!c.isValid()) return;
    field() = FromColor(c);
    ShowColour(b, field());
    AnnModified();
    if (b->objectName() == "DxfColor") DxfChanged();
  });
  return b;
}

// ---- Simple Waypoint ----

void WaypointEditor::BuildSimplePage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* types = new QGroupBox("Default Map Note Type", page);
  auto* tv = new QVBoxLayout(types);
  noteType_ = new QButtonGroup(page);
  for (int i = 0; i < annotations::kNoteTypeCount; ++i) {
    auto* r = new QRadioButton(types);
    r->setObjectName(QString("NoteType%1").arg(i));
    noteType_->addButton(r, i);
    if (i < annotations::kNoteTypeCount - 1) {
      tv->addWidget(r);
      continue;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(r);
    customNote_ = new QLineEdit(types);
    customNote_->setObjectName("CustomNote");
    row->addWidget(customNote_, 1);
    tv->addLayout(row);
  }
  v->addWidget(types);
  connect(noteType_, &QButtonGroup::idClicked, this, [this](int id) { ChooseNoteType(id); });
  connect(customNote_, &QLineEdit::textEdited, this, [this](const QString& t) {
    notes_.Settings.Custom = FromQt(t);
    if (notes_.Settings.Type != annotations::NoteType::Custom) return;
    copy_.Desc = notes_.Settings.Custom;
    AnnModified();
    ++filling_;
    FillSimplePage();
    desc_->setPlainText(DescToEdit(copy_.Desc));
    --filling_;
  });
  auto* descBox = new QGroupBox("Description", page);
  auto* dv = new QVBoxLayout(descBox);
  descShown_ = new QLabel(descBox);
  descShown_->setObjectName("DescriptionShown");
  descShown_->setWordWrap(true);
  descShown_->setTextFormat(Qt::PlainText);
  dv->addWidget(descShown_);
  v->addWidget(descBox);
  auto* line = new QGroupBox("Connect Coordinates w/ Line", page);
  auto* lh = new QHBoxLayout(line);
  simpleLine_ = RadioGroup(line, lh, {"Line OFF", "Line ON", "Line Begin"});
  connect(simpleLine_, &QButtonGroup::idClicked, this, [this](int id) {
    copy_.Style.Line.LineMode = static_cast<uint8_t>(id);
    AnnModified();
    ++filling_;
    lineMode_->button(id)->setChecked(true);
    --filling_;
  });
  v->addWidget(line);
  v->addStretch(1);
  pages_->addTab(page, "Simple Waypoint");
}

void WaypointEditor::ChooseNoteType(int type) {
  notes_.Settings.SetType(static_cast<annotations::NoteType>(type));
  copy_.Desc = annotations::NoteTypeDescription(notes_.Settings.Type, notes_.Settings.Custom);
  AnnModified();
  ++filling_;
  FillSimplePage();
  FillDetailsPage();
  --filling_;
}

void WaypointEditor::FillSimplePage() {
  const annotations::AnnotationEnvironment& env = document_.Environment();
  for (int i = 0; i < annotations::kNoteTypeCount; ++i)
    noteType_->button(i)->setText(
        ToQt(annotations::NoteTypeItemText(static_cast<annotations::NoteType>(i), copy_.Position, env.Display)));
  noteType_->button(static_cast<int>(notes_.Settings.Type))->setChecked(true);
  customNote_->setText(ToQt(notes_.Settings.Custom));
  descShown_->setText(ToQt(annotations::ExpandTokens(copy_.Desc, copy_, env)).replace('|', '\n'));
  simpleLine_->button(std::min<int>(copy_.Style.Line.LineMode, 2))->setChecked(true);
}

// ---- Coordinate Details ----

void WaypointEditor::BuildDetailsPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  auto* locRow = new QHBoxLayout;
  location_ = new QLineEdit(page);
  location_->setObjectName("Location");
  auto* clip = new QToolButton(page);
  clip->setText("...");
  clip->setToolTip("Load coordinate from Clipboard");
  locRow->addWidget(location_, 1);
  locRow->addWidget(clip);
  AddRow(form, "Location", locRow, location_);
  connect(location_, &QLineEdit::editingFinished, this, [this] {
    if (filling_ == 0 && location_->isModified()) TakeLocation(location_->text());
  });
  connect(clip, &QToolButton::clicked, this, [this] { TakeLocation(QApplication::clipboard()->text()); });

  auto* nameRow = new QHBoxLayout;
  name_ = new QLineEdit(page);
  name_->setObjectName("Name");
  name_->setMaxLength(6);
  autoName_ = new QCheckBox("A&uto Name", page);
  nameRow->addWidget(name_);
  nameRow->addWidget(autoName_);
  nameRow->addStretch(1);
  AddRow(form, "GPS &Name", nameRow, name_);
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
    copy_.Name = FromQt(t);
    AnnModified();
  });
  connect(autoName_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ == 0) notes_.Settings.AutoName = on;
  });

  auto* descCol = new QVBoxLayout;
  desc_ = new QPlainTextEdit(page);
  desc_->setObjectName("Description");
  desc_->setFixedHeight(64);
  auto* incRow = new QHBoxLayout;
  autoInc_ = new QCheckBox("Auto &Inc", page);
  autoDec_ = new QCheckBox("Auto D&ec", page);
  auto* descTokens = new QPushButton("%...%>", page);
  incRow->addWidget(autoInc_);
  incRow->addWidget(autoDec_);
  incRow->addStretch(1);
  incRow->addWidget(descTokens);
  descCol->addWidget(desc_);
  descCol->addLayout(incRow);
  AddRow(form, "&Description", descCol, desc_);
  connect(desc_, &QPlainTextEdit::textChanged, this, [this] {
    if (filling_ > 0) return;
    copy_.Desc = DescFromEdit(desc_->toPlainText());
    AnnModified();
  });
  connect(descTokens, &QPushButton::clicked, this, [this] { desc_->setPlainText(Tokens(desc_->toPlainText())); });
  connect(autoInc_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ > 0) return;
    notes_.CheckAutoInc(on);
    ++filling_;
    autoDec_->setChecked(notes_.Settings.AutoDec);
    customNote_->setText(ToQt(notes_.Settings.Custom));
    --filling_;
  });
  connect(autoDec_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ > 0) return;
    notes_.CheckAutoDec(on);
    ++filling_;
    autoInc_->setChecked(notes_.Settings.AutoInc);
    --filling_;
  });

  auto* noteRow = new QHBoxLayout;
  note_ = new QLineEdit(page);
  note_->setObjectName("Note");
  auto* noteTokens = new QPushButton("%...%>", page);
  noteRow->addWidget(note_, 1);
  noteRow->addWidget(noteTokens);
  AddRow(form, "No&te", noteRow, note_);
  connect(note_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (filling_ > 0) return;
    copy_.Note = FromQt(t);
    AnnModified();
  });
  connect(noteTokens, &QPushButton::clicked, this, [this] { note_->setText(Tokens(note_->text())); });

  auto* textRow = new QHBoxLayout;
  textRow->addWidget(new QLabel("Text", page));
  textRow->addWidget(
      ColourButton("FontColor", [this]() -> annotations::BgrColor& { return copy_.Style.Text.FontColor; }));
  textRow->addWidget(new QLabel("Background", page));
  textRow->addWidget(
      ColourButton("TextBackColor", [this]() -> annotations::BgrColor& { return copy_.Style.Text.TextBackColor; }));
  font_ = new QPushButton(page);
  font_->setObjectName("Font");
  textRow->addWidget(font_, 1);
  form->addRow("Colors, Font", textRow);
  connect(font_, &QPushButton::clicked, this, [this] {
    annotations::TextStyle& t = copy_.Style.Text;
    QFont f(ToQt(t.FontName), t.FontSize);
    f.setBold(t.FontStyle & annotations::kBold);
    f.setItalic(t.FontStyle & annotations::kItalic);
    f.setUnderline(t.FontStyle & annotations::kUnderline);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, f, this, "Font");
    if (!ok) return;
    t.FontName = FromQt(chosen.family());
    t.FontSize = std::clamp(chosen.pointSize(), 4, 200);
    t.FontStyle = (chosen.bold() ? annotations::kBold : 0) | (chosen.italic() ? annotations::kItalic : 0) |
                  (chosen.underline() ? annotations::kUnderline : 0);
    font_->setText(FontText(t));
    AnnModified();
  });

  auto* placeRow = new QHBoxLayout;
  textRotation_ = new QDoubleSpinBox(page);
  textRotation_->setObjectName("TextRotation");
  textRotation_->setRange(0, 359.9);
  textRotation_->setSingleStep(5);
  textRotation_->setDecimals(1);
  textRotation_->setWrapping(true);
  direction_ = Combo(page, kDirectionNames);
  direction_->setObjectName("TextDirection");
  offset_ = new QSpinBox(page);
  offset_->setObjectName("TextOffset");
  offset_->setRange(-500, 500);
  placeRow->addWidget(new QLabel("Rotation", page));
  placeRow->addWidget(textRotation_);
  placeRow->addWidget(new QLabel("Position", page));
  placeRow->addWidget(direction_);
  placeRow->addWidget(new QLabel("Offset (pt)", page));
  placeRow->addWidget(offset_);
  placeRow->addStretch(1);
  form->addRow("Label", placeRow);
  connect(textRotation_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (filling_ > 0) return;  // the box rounds to one decimal
    copy_.Style.Text.TextRotation = v;
    AnnModified();
  });
  connect(direction_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    copy_.Style.Text.TextDirection = static_cast<uint8_t>(i);
    AnnModified();
  });
  connect(offset_, &QSpinBox::valueChanged, this, [this](int v) {
    copy_.Style.Text.TextOffset = v;
    AnnModified();
  });
  auto* backRow = new QHBoxLayout;
  textBack_ = RadioGroup(page, backRow, {"Fill", "Clear"});
  backRow->addStretch(1);
  form->addRow("Text Background", backRow);
  connect(textBack_, &QButtonGroup::idClicked, this, [this](int id) {
    copy_.Style.Text.TextBackStyle = static_cast<uint8_t>(id);
    AnnModified();
  });
  pages_->addTab(page, "Coordinate Details");
}

bool WaypointEditor::TakeLocation(const QString& text) {
  geodesy::LatLon ll;
  std::string comment, cleaned;
  if (geodesy::ParseCoordinate(FromQt(text), ll, comment, cleaned, document_.Environment().ParserRef())) {
    copy_.Position = ll;
    copy_.RelText = cleaned;
    copy_.UTMCache.Zone = -1;
    copy_.ScreenCache = annotations::ScreenPlacement{};
    positionChanged_ = true;
    AnnModified();
    ++filling_;
    FillSimplePage();
    FillDetailsPage();
    FillDxfPage();
    --filling_;
    return true;
  }
  const auto answer = QMessageBox::warning(
      this, "Edit Waypoint",
      "The coordinate you have entered in invalid. Press\r\n\r\n  Cancel - return the coordinate to it's previous "
      "value\r\n  Retry  - continue editing the coordinate",
      QMessageBox::Cancel | QMessageBox::Retry, QMessageBox::Retry);
  if (answer == QMessageBox::Retry) {
    location_->setFocus();
  } else {
    ++filling_;
    FillDetailsPage();
    --filling_;
  }
  return false;
}

void WaypointEditor::FillDetailsPage() {
  const annotations::AnnotationEnvironment& env = document_.Environment();
  location_->setText(copy_.RelText.empty()
                         ? ToQt(geodesy::FormatCoordinate(geodesy::kFormatDMS, copy_.Position, true, env.Display))
                         : ToQt(copy_.RelText));
  location_->setModified(false);
  name_->setText(ToQt(copy_.Name));
  autoName_->setChecked(notes_.Settings.AutoName);
  desc_->setPlainText(DescToEdit(copy_.Desc));
  const bool custom = notes_.Settings.Type == annotations::NoteType::Custom;
  autoInc_->setEnabled(custom);
  autoDec_->setEnabled(custom);
  autoInc_->setChecked(notes_.Settings.AutoInc);
  autoDec_->setChecked(notes_.Settings.AutoDec);
  note_->setText(ToQt(copy_.Note));
  font_->setText(FontText(copy_.Style.Text));
  textRotation_->setValue(static_cast<double>(copy_.Style.Text.TextRotation));
  direction_->setCurrentIndex(std::min<int>(copy_.Style.Text.TextDirection, annotations::kDirectionCount - 1));
  offset_->setValue(copy_.Style.Text.TextOffset);
  textBack_->button(copy_.Style.Text.TextBackStyle == 1 ? 1 : 0)->setChecked(true);
}

// ---- Symbol ----

void WaypointEditor::BuildSymbolPage() {
  auto* page = new QWidget;
  auto* h = new QHBoxLayout(page);
  auto* form = new QFormLayout;
  h->addLayout(form, 1);
  kind_ = Combo(page, kSymbolKindNames);
  kind_->setObjectName("SymKind");
  form->addRow("Type", kind_);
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
  symRotation_->setRange(0, 359.9);
  symRotation_->setSingleStep(5);
  symRotation_->setDecimals(1);
  symRotation_->setWrapping(true);
  form->addRow("Rotation", symRotation_);
  auto* colours = new QHBoxLayout;
  colours->addWidget(new QLabel("Edge", page));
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

  connect(kind_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    copy_.Style.Symbol.SymKind = static_cast<uint8_t>(i);
    EnableSymbolControls();
    AnnModified();
  });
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
  connect(iconFile_, &QLineEdit::textEdited, this, [this](const QString& t) {
    copy_.Style.Symbol.SymImage = FromQt(t);
    AnnModified();
  });
  connect(reload, &QToolButton::clicked, this, &WaypointEditor::LoadIcons);
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, "Browse for Symbol Image", ToQt(bmpDir_.string()),
                                                   "Bitmaps (*.bmp);;All Files (*)");
    if (f.isEmpty()) return;
    iconFile_->setText(f);
    copy_.Style.Symbol.SymImage = FromQt(f);
    AnnModified();
  });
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
  icons_->clear();
  QDir dir(ToQt(bmpDir_.string()));
  QStringList files = dir.entryList({"*.bmp", "*.BMP", "*.Bmp"}, QDir::Files);
  files.removeDuplicates();
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
  for (const QString& f : files) {
    QPixmap pm(dir.filePath(f));
    if (!pm.isNull()) pm.setMask(pm.createHeuristicMask());
    auto* item = new QListWidgetItem(QIcon(pm), QString(), icons_);
    item->setToolTip(f);
    item->setData(Qt::UserRole, dir.filePath(f));
  }
}

void WaypointEditor::EnableSymbolControls() {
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
    iconPreview_->setPixmap(pm.isNull() ? QPixmap() : pm.scaled(64, 64, Qt::KeepAspectRatio));
  });
}

void WaypointEditor::FillSymbolPage() {
  const annotations::SymbolStyle& s = copy_.Style.Symbol;
  const long double perUnit = geodesy::MetresPerUnit(document_.Environment().DistUnits);
  const QString unit = ToQt(" " + geodesy::DistUnitAbbrev(document_.Environment().DistUnits));
  symX_->setSuffix(unit);
  symY_->setSuffix(unit);
  kind_->setCurrentIndex(std::min<int>(s.SymKind, annotations::kSymbolKindCount - 1));
  symX_->setValue(static_cast<double>(s.SymX / perUnit));
  symY_->setValue(static_cast<double>(s.SymY / perUnit));
  symRotation_->setValue(static_cast<double>(s.SymRotation));
  marker_->setValue(s.SymMarker);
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
  lineMode_ = RadioGroup(modes, mv,
                         {"OFF before and after this coordinate", "ON before and after this coordinate",
                          "Begin line ON with this coordinate"});
  v->addWidget(modes);
  connect(lineMode_, &QButtonGroup::idClicked, this, [this](int id) {
    copy_.Style.Line.LineMode = static_cast<uint8_t>(id);
    AnnModified();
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
  lineMode_->button(std::min<int>(l.LineMode, 2))->setChecked(true);
  pen_->setCurrentIndex(std::min<int>(l.LinePen, 4));
  lineWidth_->setValue(l.LineWidth);
}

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
  connect(link_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (filling_ > 0) return;
    copy_.Style.Link = FromQt(t);
    AnnModified();
  });
  connect(browse, &QPushButton::clicked, this, [this] {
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
  connect(clear, &QPushButton::clicked, link_, &QLineEdit::clear);
  connect(test, &QPushButton::clicked, this,
          [this] { OpenAnnotationLink(ui_, FromQt(link_->text()), copy_.SourceFile); });
  auto* tagsBox = new QGroupBox("Additional <Meta> Tags", page);
  auto* tv = new QVBoxLayout(tagsBox);
  passThrough_ = new QPlainTextEdit(tagsBox);
  passThrough_->setObjectName("PassThrough");
  tv->addWidget(passThrough_);
  v->addWidget(tagsBox, 1);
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
  dxfUnits_->addItem(kDxfUnitPrompt);
  for (const DxfUnit& u : DxfUnits()) dxfUnits_->addItem(u.name);
  form->addRow("Survey Units", dxfUnits_);
  dxfScale_ = new QLineEdit(page);
  dxfScale_->setObjectName("DxfScale");
  form->addRow("Scale (meters per unit)", dxfScale_);
  auto* lineRow = new QHBoxLayout;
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
  pob_->clicked = [this](int dx, int dy) { MovePointOfBeginning(dx, dy); };
  pob_->hovered = [this](int dx, int dy) { pobText_->setText(ToQt(PobHoverText(PobShiftAt(dx, dy)))); };

  connect(browse, &QToolButton::clicked, this, [this] {
    const QString f =
        QFileDialog::getOpenFileName(this, "DXF Survey Drawing", ToQt(dxfInitialDir_), "DXF Files (*.dxf)");
    if (f.isEmpty()) return;
    dxfInitialDir_ = FromQt(QFileInfo(f).absolutePath());
    dxfFile_->setText(f);
    copy_.Style.DxfFile = FromQt(f);
    DxfChanged();
  });
  connect(dxfFile_, &QLineEdit::textEdited, this, [this](const QString& t) {
    copy_.Style.DxfFile = FromQt(t);
    DxfChanged();
  });
  connect(dxfUnits_, &QComboBox::activated, this, [this](int i) {
    if (i < 1) return;
    copy_.Style.DxfScale = DxfUnits()[i - 1].metres;
    ++filling_;
    dxfScale_->setText(ToQt(common::FixedText(copy_.Style.DxfScale, 6)));
    dxfUnits_->setCurrentIndex(0);
    --filling_;
    DxfChanged();
  });
  connect(dxfScale_, &QLineEdit::textEdited, this, [this](const QString& t) {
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
  connect(dxfRotation_, &QDoubleSpinBox::valueChanged, this, [this](double r) {
    if (filling_ > 0) return;  // the box rounds to one decimal
    copy_.Style.DxfRotation = r;
    DxfChanged();
  });
  connect(fineDown, &QToolButton::clicked, this, [this] { dxfRotation_->setValue(dxfRotation_->value() - 0.1); });
  connect(fineUp, &QToolButton::clicked, this, [this] { dxfRotation_->setValue(dxfRotation_->value() + 0.1); });
  connect(dxfNoOffset_, &QCheckBox::toggled, this, [this](bool on) {
    copy_.Style.DxfNoOffset = on;
    DxfChanged();
  });
  pages_->addTab(page, "DXF Drawing");
}

void WaypointEditor::DxfChanged() {
  if (filling_ > 0) return;
  AnnModified();
  if (autoApply_->isChecked()) ApplyNow();
}

void WaypointEditor::MovePointOfBeginning(int dx, int dy) {
  geodesy::UtmCoord utm{0, 0, -1, geodesy::kNAD27};
  if (!geodesy::TryLatLonToUTM(copy_.Position, geodesy::kNAD27, -1, utm)) return;
  const geodesy::UtmCoord moved = viewer::MovePointOfBeginning(utm, PobShiftAt(dx, dy));
  geodesy::LatLon ll;
  if (!geodesy::TryUTMToLatLon(moved, geodesy::kNAD27, ll)) return;
  copy_.Position = ll;
  copy_.RelText.clear();
  copy_.UTMCache.Zone = -1;
  copy_.ScreenCache = annotations::ScreenPlacement{};
  positionChanged_ = true;
  ++filling_;
  FillDxfPage();
  FillDetailsPage();
  --filling_;
  DxfChanged();
}

void WaypointEditor::FillDxfPage() {
  const annotations::AnnotationStyle& s = copy_.Style;
  dxfFile_->setText(ToQt(s.DxfFile));
  dxfUnits_->setCurrentIndex(0);
  dxfScale_->setText(ToQt(common::FixedText(s.DxfScale, 6)));
  dxfWidth_->setValue(s.DxfWidth);
  dxfRotation_->setValue(static_cast<double>(s.DxfRotation));
  dxfNoOffset_->setChecked(s.DxfNoOffset);
  geodesy::UtmCoord utm{0, 0, -1, geodesy::kNAD27};
  if (geodesy::TryLatLonToUTM(copy_.Position, geodesy::kNAD27, -1, utm)) {
    pobNorthing_->setText(ToQt(GroupedOneDecimal(utm.Northing)));
    pobEasting_->setText(ToQt(GroupedOneDecimal(utm.Easting)));
  } else {
    pobNorthing_->clear();
    pobEasting_->clear();
  }
}

// ---- the whole ----

void WaypointEditor::FillPages() {
  ++filling_;
  FillSimplePage();
  FillDetailsPage();
  FillSymbolPage();
  FillLinePage();
  FillLinksPage();
  FillDxfPage();
  for (const auto& refresh : refreshColours_) refresh();
  --filling_;
}

void WaypointEditor::UseStyle(const annotations::AnnotationStyle& style) {
  copy_.Style.Text = style.Text;
  copy_.Style.Line = style.Line;
  copy_.Style.Symbol = style.Symbol;
  FillPages();
  modified_ = true;
}

int WaypointEditor::EditAnnotation(int slot, Page page, const QPoint& at) {
  annotations::AnnotationSet& set = document_.Set();
  if (slot < 0 || slot > annotations::kLastSlot || !set.Annotations[slot].InUse) return QDialog::Rejected;
  const annotations::Annotation& a = set.Annotations[slot];
  if (a.Level > 0) {
    ui_.Message(maplib::MessageKind::Information,
                "This coordinate is contained in an included annotation file: " + a.SourceFile + " (" +
                    std::to_string(a.Level) + ")." + "\r\n\r\n" +
                    "To edit this coordinate, please open the annotation file it is contained in.");
    return QDialog::Rejected;
  }
  AnnotationDocument::Lock lock(document_);
  slot_ = slot;
  copy_ = a;
  if (copy_.Style.Line.LineMode == annotations::kLineStart) copy_.Style.Line.LineMode = annotations::kLineOn;
  modified_ = false;
  positionChanged_ = false;
  LoadIcons();
  pages_->setCurrentIndex(static_cast<int>(page));
  FillPages();
  adjustSize();
  const QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  move(EditorPosition(area, frameGeometry().size().expandedTo(size()), at));
  return exec();
}

void WaypointEditor::done(int result) {
  document_.SetDefaultStyle(copy_.Style);
  if (result == QDialog::Accepted && modified_ && slot_ >= 0) {
    document_.Set().SetModified();
    document_.Set().Annotations[slot_] = copy_;
  }
  QDialog::done(result);
}

void WaypointEditor::ApplyNow() {
  if (slot_ < 0) return;
  document_.Set().Annotations[slot_] = copy_;
  document_.Redraw();
}

void WaypointEditor::DeleteWaypoint() {
  if (slot_ < 0) return;
  if (!ui_.Confirm("Are you sure you want to delete this coordinate annotation?")) return;
  document_.Set().FreeSlot(slot_);
  document_.Set().SetModified();
  modified_ = false;
  slot_ = -1;
  reject();
}

}  // namespace viewer
