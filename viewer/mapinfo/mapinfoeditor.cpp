/*
 * Builds the editor window over a MapInfoEditModel, with one labelled box per field, a date picker
 * for the date field and two buttons. Typing goes straight into the model's current record.
 * Leaving a box or pressing a button asks the model to record, and a recorded change refills every
 * box from the model. The filling_ flag stops a refill from being fed back as typing. Open must
 * run before the window is used, because it binds the map set's file and resets the baseline that
 * Leave compares against.
 */
#include "viewer/mapinfo/mapinfoeditor.h"

#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "maplib/inifile.h"
#include "maplib/mapsets.h"
#include "viewer/qtext.h"
#include "viewer/windows/windowbounds.h"

namespace viewer {

namespace {
constexpr const char* kSection = "_MIEDIT";
constexpr int kRowsPerColumn = 16;

// Falls back to a 1024 by 768 area when no primary screen is known, so ReadWindowBounds always
// gets an area to work with.
QRect AvailableScreen() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

MapInfoEditor::MapInfoEditor(maplib::Session& session, maplib::MapTable& table, std::filesystem::path logFolder,
                             maplib::IniFile* ini, QWidget* parent)
    : QDialog(parent), session_(session), ini_(ini) {
  setWindowTitle("MI Editor");
  MapInfoStore store;
  store.table = &table;
  store.logFolder = std::move(logFolder);
  model_ = std::make_unique<MapInfoEditModel>(session_.CurrentMap, session_.CurrentMapIndex, std::move(store));

  auto* grid = new QGridLayout;
  int i = 0;
  for (const MapInfoFieldInfo& info : MapInfoFields()) {
    // Fields run down columns of 16 rows. The 17th field (i = 16) lands in row 0, with its label
    // in grid column 2 and its box in column 3.
    const int row = i % kRowsPerColumn, col = (i / kRowsPerColumn) * 2;
    ++i;
    auto* label = new QLabel(QString::fromLatin1(info.name), this);
    grid->addWidget(label, row, col);
    if (info.kind == MapInfoFieldKind::Date) {
      // The date field gets a picker instead of a line edit. It is not in boxes_ and has no event
      // filter, so leaving it records nothing, and its changes reach the model only through
      // SetDate.
      date_ = new QDateEdit(this);
      date_->setObjectName("edGenDate");
      date_->setCalendarPopup(true);
      date_->setDisplayFormat("M/d/yyyy");
      date_->setMinimumDate(QDate(1, 1, 1));
      label->setBuddy(date_);
      grid->addWidget(date_, row, col + 1);
      // setDate in Fill emits dateChanged, so without the filling_ check every refill would call
      // SetDate again with the shown date.
      connect(date_, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (!filling_) model_->SetDate(d.year(), d.month(), d.day());
      });
      continue;
    }
    auto* box = new QLineEdit(this);
    box->setObjectName(QString("ed") + info.name);
    // Text boxes stop at the field's capacity, which is the same cut SetText makes.
    if (info.kind == MapInfoFieldKind::Text) box->setMaxLength(static_cast<int>(info.capacity));
    label->setBuddy(box);
    grid->addWidget(box, row, col + 1);
    boxes_[info.field] = box;
    box->installEventFilter(this);
    const MapInfoField f = info.field;
    connect(box, &QLineEdit::textEdited, this, [this, f](const QString& text) {
      if (!filling_) model_->SetText(f, FromQt(text));
    });
  }

  auto* append = new QPushButton("Append MapType to Name", this);
  append->setObjectName("btnAppendMapType");
  // Without auto-default, pressing Enter in a box does not press one of these buttons.
  append->setAutoDefault(false);
  auto* recalc = new QPushButton("ReCalc ImageExtents", this);
  recalc->setObjectName("btnRecalcExtents");
  recalc->setAutoDefault(false);
  connect(append, &QPushButton::clicked, this, [this] { AfterRecord(model_->AppendMapType()); });
  connect(recalc, &QPushButton::clicked, this, [this] { AfterRecord(model_->RecalcExtents()); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(append);
  buttons->addWidget(recalc);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  const QRect designed(120, 80, 760, 560);
  // Bounds come from the ini section when there is one; otherwise the designed rectangle is used
  // as it stands.
  setGeometry(ini_ ? ReadWindowBounds(*ini_, kSection, designed, AvailableScreen()) : designed);
}

MapInfoEditor::~MapInfoEditor() {
  // Writes the bounds back so the next editor opens where this one was left.
  if (ini_) WriteWindowBounds(*ini_, kSection, geometry());
}

QLineEdit* MapInfoEditor::Box(MapInfoField f) const {
  const auto it = boxes_.find(f);
  return it == boxes_.end() ? nullptr : it->second;
}

// The file must be bound before Reset, and Reset must run before Fill, so that recordings go to
// this map set and the baseline is the record as it is when opened.
void MapInfoEditor::Open(const std::filesystem::path& mapSetFile) {
  model_->Store().mapSetFile = mapSetFile;
  model_->Reset(session_.CurrentMapIndex);
  Fill();
}

int MapInfoEditor::Execute(const std::filesystem::path& mapSetFile) {
  Open(mapSetFile);
  return exec();
}

void MapInfoEditor::Fill() {
  filling_ = true;
  for (auto& [field, box] : boxes_) box->setText(ToQt(model_->Text(field)));
  int y, m, d;
  model_->DateOf(y, m, d);
  date_->setDate(QDate(y, m, d));
  filling_ = false;
}

void MapInfoEditor::AfterRecord(const std::optional<std::string>& change) {
  // A refill shows the model's formatting of the recorded value: a typed 45.5 comes back as
  // 45.500000000000, padded to 20 characters. It also shows any fields a button changed, such as
  // the UTM corners after a recalculation.
  if (change) Fill();
}

bool MapInfoEditor::eventFilter(QObject* watched, QEvent* event) {
  // Another window taking the keyboard (or a box's own context menu) is not leaving the
  // box: a value half typed would be recorded.
  const auto reason =
      event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::NoFocusReason;
  if (event->type() == QEvent::FocusOut && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
    // Any other focus loss counts as leaving, and the loop maps the watched box back to its field.
    for (auto& [field, box] : boxes_)
      if (box == watched) {
        AfterRecord(model_->Leave(field));
        break;
      }
  }
  // The event is passed on either way, so the box still handles its own focus loss.
  return QDialog::eventFilter(watched, event);
}

}  // namespace viewer
