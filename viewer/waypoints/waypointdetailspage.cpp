/*
 * Builds and fills the "Coordinate Details" tab: location, GPS name, description, note, text
 * colours and font, and the label's rotation, position, offset and background. Each control writes
 * straight into the working copy `copy_` and calls AnnModified. The `filling_` counter is raised
 * while FillDetailsPage pushes `copy_` and `notes_` back into the controls, so those programmatic
 * changes neither count as edits nor, in the guarded handlers, get written back. TakeLocation is
 * the one path from typed or pasted text to a new position: on success it refills the simple,
 * details and DXF pages, and on failure it asks whether to keep editing or restore the shown
 * value.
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
  // editingFinished also fires on focus loss with the text untouched; isModified limits parsing to
  // real edits, and FillDetailsPage clears that flag so refilled text is never re-parsed.
  connect(location_, &QLineEdit::editingFinished, this, [this] {
    if (filling_ == 0 && location_->isModified()) TakeLocation(location_->text());
  });
  // The clipboard button skips the isModified check: any clipboard text is parsed, and text that
  // is not a coordinate brings up the warning.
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
  // textEdited is emitted only for user typing, not for setText, so unlike the note and
  // description handlers this one needs no `filling_` check.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
    copy_.Name = FromQt(t);
    AnnModified();
  });
  connect(autoName_, &QCheckBox::toggled, this, [this](bool on) {
    // AutoName lives in the shared `notes_` settings, not in the annotation, so toggling it does
    // not mark the copy modified.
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
  // textChanged also fires for setPlainText, so fills are skipped here; the token button's
  // setPlainText runs with `filling_` at 0 and does count as an edit.
  connect(desc_, &QPlainTextEdit::textChanged, this, [this] {
    if (filling_ > 0) return;
    copy_.Desc = DescFromEdit(desc_->toPlainText());
    AnnModified();
  });
  connect(descTokens, &QPushButton::clicked, this, [this] { desc_->setPlainText(Tokens(desc_->toPlainText())); });
  // CheckAutoInc may change the shared AutoDec flag and custom note; the other box and the custom
  // text are then updated with `filling_` raised, so the Auto Dec handler returns early instead of
  // calling CheckAutoDec back.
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
  // The getter returns a reference into `copy_`, so the button always reads and writes the current
  // working copy's field, even after EditAnnotation assigns a new one.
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
    // QFont::pointSize gives -1 for a pixel-sized font; the clamp turns that into 4, and a chosen
    // 300 pt into 200.
    t.FontSize = std::clamp(chosen.pointSize(), 4, 200);
    t.FontStyle = (chosen.bold() ? annotations::kBold : 0) | (chosen.italic() ? annotations::kItalic : 0) |
                  (chosen.underline() ? annotations::kUnderline : 0);
    font_->setText(FontText(t));
    AnnModified();
  });

  auto* placeRow = new QHBoxLayout;
  textRotation_ = new QDoubleSpinBox(page);
  textRotation_->setObjectName("TextRotation");
  // With wrapping on, steps of 5 past 359.9 or below 0 wrap around instead of stopping at the end.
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
  // Without this guard a fill would overwrite a stored rotation of 12.34 with the box's 12.3.
  connect(textRotation_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (filling_ > 0) return;  // the box rounds to one decimal
    copy_.Style.Text.TextRotation = v;
    AnnModified();
  });
  // No `filling_` check: during a fill this writes back the index FillDetailsPage chose, which for
  // an out-of-range stored direction is the clamped last entry; AnnModified does not count it.
  connect(direction_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Index -1 comes from a combo with no current item and must not be stored as 255.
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
  // idClicked comes only from user clicks, so a fill's setChecked never reaches this handler.
  connect(textBack_, &QButtonGroup::idClicked, this, [this](int id) {
    copy_.Style.Text.TextBackStyle = static_cast<uint8_t>(id);
    AnnModified();
  });
  pages_->addTab(page, "Coordinate Details");
}

bool WaypointEditor::TakeLocation(const QString& text) {
  geodesy::LatLon ll;
  std::string comment, cleaned;
  // The parser comes from the document's environment; `cleaned` becomes the text kept as RelText
  // and shown in the box.
  if (geodesy::ParseCoordinate(FromQt(text), ll, comment, cleaned, document_.Environment().ParserRef())) {
    copy_.Position = ll;
    copy_.RelText = cleaned;
    // The cached UTM zone and screen placement belong to the old position, so they are reset
    // rather than reused.
    copy_.UTMCache.Zone = -1;
    copy_.ScreenCache = annotations::ScreenPlacement{};
    positionChanged_ = true;
    AnnModified();
    // The other pages are refilled because the note-type captions depend on the position and the
    // location box should show the cleaned text; `filling_` keeps those refills from writing back
    // into `copy_`.
    ++filling_;
    FillSimplePage();
    FillDetailsPage();
    FillDxfPage();
    --filling_;
    return true;
  }
  // Retry is the default and leaves the rejected text in focus; Cancel refills this page, which
  // puts back the text of the unchanged `copy_` and clears the modified flag.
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
  // The location shows the relative text as entered when there is one, otherwise the position in
  // degrees, minutes and seconds.
  location_->setText(copy_.RelText.empty()
                         ? ToQt(geodesy::FormatCoordinate(geodesy::kFormatDMS, copy_.Position, true, env.Display))
                         : ToQt(copy_.RelText));
  location_->setModified(false);
  name_->setText(ToQt(copy_.Name));
  autoName_->setChecked(notes_.Settings.AutoName);
  desc_->setPlainText(DescToEdit(copy_.Desc));
  const bool custom = notes_.Settings.Type == annotations::NoteType::Custom;
  // Auto Inc and Auto Dec only apply to the Custom note type, so they are disabled for every other
  // type.
  autoInc_->setEnabled(custom);
  autoDec_->setEnabled(custom);
  autoInc_->setChecked(notes_.Settings.AutoInc);
  autoDec_->setChecked(notes_.Settings.AutoDec);
  note_->setText(ToQt(copy_.Note));
  font_->setText(FontText(copy_.Style.Text));
  textRotation_->setValue(static_cast<double>(copy_.Style.Text.TextRotation));
  // A stored direction beyond the list is clamped to the last entry: with 9 directions, a stored
  // 12 shows as index 8, "Cen".
  direction_->setCurrentIndex(std::min<int>(copy_.Style.Text.TextDirection, annotations::kDirectionCount - 1));
  offset_->setValue(copy_.Style.Text.TextOffset);
  // Only a stored 1 selects "Clear"; 0 and any other value select "Fill".
  textBack_->button(copy_.Style.Text.TextBackStyle == 1 ? 1 : 0)->setChecked(true);
}

}  // namespace viewer
