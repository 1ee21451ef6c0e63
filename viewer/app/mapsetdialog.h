#pragma once
// "Select a State Set to Open": the map sets found in the database folder, one line
// "code<tab>name" each, sorted; the current map set preselected and "Reopen Project"
// checked every time the dialog is shown.
#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

#include "maplib/mapsets.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace maplib {
class MapSetTable;
}

namespace viewer {

class MapSetDialog : public QDialog {
  Q_OBJECT
 public:
  explicit MapSetDialog(QWidget* parent = nullptr);

  // The map sets of `dbDir` (DiscoverMapSets).
  void LoadItems(const std::filesystem::path& dbDir, const maplib::MapSetTable& mapSets);
  // Sorted here by their text, case-insensitively.
  void SetItems(std::vector<maplib::MapSetItem> items);
  const std::vector<maplib::MapSetItem>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }

  // The code preselected when the dialog is shown (the first item when it is not listed).
  void SetCurrentCode(const std::string& code) { currentCode_ = code; }
  // Shows the dialog modally with `currentCode` preselected; true for OK.
  bool Ask(const std::string& currentCode);

  // The code of the selected item; empty when none.
  std::string SelectedCode() const;
  bool ReopenProject() const;

  QListWidget* List() const { return list_; }
  QCheckBox* ReopenBox() const { return reopen_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Preselect();
  void ItemDoubleClicked(QListWidgetItem* item);

  std::vector<maplib::MapSetItem> items_;
  std::string currentCode_;
  QListWidget* list_ = nullptr;
  QCheckBox* reopen_ = nullptr;
  QPushButton *ok_ = nullptr, *cancel_ = nullptr;
};

}  // namespace viewer
