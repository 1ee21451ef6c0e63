/*
 * Lets the user pick one map set from the database folder and says whether to reopen the project.
 * The list rows and items_ are kept in the same order, so a row index reads straight into items_
 * for the code. Ask stores the current code before exec, and showEvent runs as the dialog appears,
 * so every showing resets the checkbox and preselects that code.
 */
#include "viewer/app/mapsetdialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "maplib/mapsettable.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

// Changes only ASCII a to z; other bytes stay as they are. Serves as the sort key.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

MapSetDialog::MapSetDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Select a State Set to Open"));
  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  reopen_ = new QCheckBox(QStringLiteral("Reopen Project"), this);
  reopen_->setChecked(true);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  // OK as the default button makes Enter accept; Cancel is kept from taking over as default when
  // it has focus.
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &MapSetDialog::ItemDoubleClicked);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reopen_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  // Stretch 1 gives the list all the spare height when the dialog grows.
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(360, 300);
}

void MapSetDialog::LoadItems(const std::filesystem::path& dbDir, const maplib::MapSetTable& mapSets) {
  SetItems(maplib::DiscoverMapSets(dbDir, mapSets));
}

void MapSetDialog::SetItems(std::vector<maplib::MapSetItem> items) {
  // A stable sort keeps the discovery order among texts that differ only in case.
  std::stable_sort(items.begin(), items.end(), [](const maplib::MapSetItem& a, const maplib::MapSetItem& b) {
    return Upper(a.Text()) < Upper(b.Text());
  });
  // Stored after sorting so row i of the list is items_[i].
  items_ = std::move(items);
  list_->clear();
  for (const auto& item : items_) list_->addItem(ToQt(item.Text()));
  Preselect();
}

void MapSetDialog::Preselect() {
  const int row = maplib::PreselectIndex(items_, currentCode_);
  // A negative row leaves nothing current; scrolling happens only for a real row.
  list_->setCurrentRow(row);
  if (row >= 0) list_->scrollToItem(list_->item(row));
}

bool MapSetDialog::Ask(const std::string& currentCode) {
  SetCurrentCode(currentCode);
  return exec() == QDialog::Accepted;
}

void MapSetDialog::showEvent(QShowEvent* event) {
  // Re-checked on every showing, even after a user cleared it the previous time.
  reopen_->setChecked(true);
  Preselect();
  QDialog::showEvent(event);
}

std::string MapSetDialog::SelectedCode() const {
  const int row = list_->currentRow();
  // Guards against -1, which the list reports when no row is current.
  if (row < 0 || row >= Count()) return {};
  return items_[static_cast<size_t>(row)].Code;
}

bool MapSetDialog::ReopenProject() const { return reopen_->isChecked(); }

void MapSetDialog::ItemDoubleClicked(QListWidgetItem* item) {
  if (!item) return;
  list_->setCurrentItem(item);
  const std::string code = SelectedCode();
  // Accepts only when the clicked row yields a non-empty code present in items_.
  const bool listed = std::any_of(items_.begin(), items_.end(),
                                  [&](const maplib::MapSetItem& i) { return !code.empty() && i.Code == code; });
  if (listed) accept();
}

}  // namespace viewer
