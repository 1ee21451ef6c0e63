/*
 * Builds the waypoint editor dialog, its shared plumbing and the "Simple Waypoint" page, and runs
 * one edit. EditAnnotation copies a slot into the working copy `copy_`, fills every page with
 * `filling_` raised, places the window near the click and runs it modally. Controls edit `copy_`
 * and set `modified_` through AnnModified. done() writes the copy back on OK when it changed,
 * Apply writes it at once and redraws, and Delete frees the slot. Colour buttons register refresh
 * callbacks that FillPages runs after the pages, and the DXF settings are read from the ini here
 * and saved by WriteSettings.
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

WaypointEditor::WaypointEditor(AnnotationDocument& document, maplib::UserInterface& ui,
                               annotations::WaypointNotes& notes, maplib::IniFile& ini, std::filesystem::path bmpDir,
                               QWidget* parent)
    : QDialog(parent), document_(document), ui_(ui), notes_(notes), ini_(ini), bmpDir_(std::move(bmpDir)) {
  setObjectName("WaypointEditor");
  setWindowTitle("Edit Waypoint");
  // One token helper is kept for the whole editor and reused by every token button.
  tokenHelper_ = new TokenHelper(this);
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  layout->addWidget(pages_, 1);
  // Tabs are added in build order, which must match the Page enum, since EditAnnotation uses the
  // enum value as the tab index.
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

  // `autoApply_` is dereferenced here, so this must follow the page builders.
  dxfInitialDir_ = ini_.ReadString(kDxfSection, "InitialDir", "");
  autoApply_->setChecked(ini_.ReadBool(kDxfSection, "AutoApply", true));
}

WaypointEditor::~WaypointEditor() = default;

void WaypointEditor::WriteSettings() {
  ini_.WriteString(kDxfSection, "InitialDir", dxfInitialDir_);
  ini_.WriteBool(kDxfSection, "AutoApply", autoApply_->isChecked());
}

void WaypointEditor::AnnModified() {
  // Fills trigger the controls' signals; this check keeps those from marking the copy modified.
  if (filling_ == 0) modified_ = true;
}

QString WaypointEditor::Tokens(const QString& text) {
  // `landSurveyActive` may be an empty std::function, and calling an empty one throws, so it is
  // tested first. On Cancel the original text is returned unchanged.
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
  // The callback calls `field()` each time, so FillPages repaints the swatch from whatever `copy_`
  // holds then.
  refreshColours_.push_back([this, b, field] { ShowColour(b, field()); });
  connect(b, &QPushButton::clicked, this, [this, b, field] {
    const QColor c = QColorDialog::getColor(ToColor(field()), this, "Color");
    // A cancelled colour dialog returns an invalid colour, and the field stays as it was.
    if (!c.isValid()) return;
    field() = FromColor(c);
    ShowColour(b, field());
    AnnModified();
    // The DXF page's colour also has to reach the DXF drawing, so that button calls DxfChanged.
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
    // All note types but the last are stacked; the last gets the custom text box beside it, so
    // `customNote_` exists only after the final pass, before the connect below.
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
  // The custom text always goes into the shared settings, but becomes the description only while
  // the Custom type is chosen; both views are then refreshed under `filling_` so the description
  // box's handler does not write its own text back.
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
  // Mirrors the choice onto the Line page's mode buttons so both pages show the same mode.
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
  // Choosing a type replaces any typed description with the type's text, which the refills then
  // show on both pages.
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
  // Tokens are expanded against the working copy, and '|' in the description is shown as a line
  // break.
  descShown_->setText(ToQt(annotations::ExpandTokens(copy_.Desc, copy_, env)).replace('|', '\n'));
  // Modes above 2 are shown as "Line Begin".
  simpleLine_->button(std::min<int>(copy_.Style.Line.LineMode, 2))->setChecked(true);
}

// ---- the whole ----

void WaypointEditor::FillPages() {
  // One `filling_` level spans all the fills and the colour refreshes, so nothing they trigger
  // counts as an edit.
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
  // Only the text, line and symbol parts are replaced; other style fields of the copy stay.
  copy_.Style.Text = style.Text;
  copy_.Style.Line = style.Line;
  copy_.Style.Symbol = style.Symbol;
  FillPages();
  // Set directly so the style change counts even though no control was edited.
  modified_ = true;
}

int WaypointEditor::EditAnnotation(int slot, Page page, const QPoint& at) {
  annotations::AnnotationSet& set = document_.Set();
  // Free or out-of-range slots are refused silently; annotations from included files with a
  // message.
  if (slot < 0 || slot > annotations::kLastSlot || !set.Annotations[slot].InUse) return QDialog::Rejected;
  const annotations::Annotation& a = set.Annotations[slot];
  if (a.Level > 0) {
    ui_.Message(maplib::MessageKind::Information,
                "This coordinate is contained in an included annotation file: " + a.SourceFile + " (" +
                    std::to_string(a.Level) + ")." + "\r\n\r\n" +
                    "To edit this coordinate, please open the annotation file it is contained in.");
    return QDialog::Rejected;
  }
  // The lock lives until this function returns, so it covers the whole modal run.
  AnnotationDocument::Lock lock(document_);
  slot_ = slot;
  copy_ = a;
  // A line start is edited as plain "Line ON"; the change reaches the file only if the copy is
  // written back.
  if (copy_.Style.Line.LineMode == annotations::kLineStart) copy_.Style.Line.LineMode = annotations::kLineOn;
  modified_ = false;
  positionChanged_ = false;
  // Icons are loaded before the fill, presumably so the Symbol page can select the current one.
  LoadIcons();
  pages_->setCurrentIndex(static_cast<int>(page));
  FillPages();
  // adjustSize comes before placement so the size passed to EditorPosition is current; the larger
  // of frame and widget size is used because the frame may not yet include decorations.
  adjustSize();
  const QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all, a fixed 1280 by 800 area is assumed.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  move(EditorPosition(area, frameGeometry().size().expandedTo(size()), at));
  return exec();
}

void WaypointEditor::done(int result) {
  // Runs on every close, Cancel and Delete included: the copy's style always becomes the default
  // style.
  document_.SetDefaultStyle(copy_.Style);
  // The slot is written only on OK with a changed copy; after Delete `slot_` is -1, so a freed
  // slot is never refilled.
  if (result == QDialog::Accepted && modified_ && slot_ >= 0) {
    document_.Set().SetModified();
    document_.Set().Annotations[slot_] = copy_;
  }
  QDialog::done(result);
}

void WaypointEditor::ApplyNow() {
  if (slot_ < 0) return;
  // Apply writes the copy whether or not it changed and does not flag the set modified;
  // `modified_` is left as it is, so a later OK still writes the copy if it changed.
  document_.Set().Annotations[slot_] = copy_;
  document_.Redraw();
}

void WaypointEditor::DeleteWaypoint() {
  if (slot_ < 0) return;
  if (!ui_.Confirm("Are you sure you want to delete this coordinate annotation?")) return;
  document_.Set().FreeSlot(slot_);
  document_.Set().SetModified();
  // Clearing `modified_` and `slot_` before reject makes done() skip the write-back into the freed
  // slot.
  modified_ = false;
  slot_ = -1;
  reject();
}

}  // namespace viewer
