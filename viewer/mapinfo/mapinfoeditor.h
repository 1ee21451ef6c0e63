#pragma once
// "MI Editor": every field of the current map's record in a box of its own. Leaving a
// changed box of the recorded fields logs the change and rewrites the map set's file.
#include <QDialog>

#include <filesystem>
#include <map>
#include <memory>

#include "viewer/mapinfo/mapinfoeditmodel.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace maplib {
class IniFile;
struct Session;
}  // namespace maplib

namespace viewer {

class MapInfoEditor : public QDialog {
  Q_OBJECT
 public:
  // The editor works on `session.CurrentMap` at `session.CurrentMapIndex` of `table`.
  // `logFolder` is where the change logs go (MapChangeLogFolder of the program folder);
  // `ini` (may be null) keeps the bounds in the section "_MIEDIT".
  MapInfoEditor(maplib::Session& session, maplib::MapTable& table, std::filesystem::path logFolder,
                maplib::IniFile* ini = nullptr, QWidget* parent = nullptr);
  ~MapInfoEditor() override;

  // Binds the editor to the current map and the map set's file (DBDir + code + ".MI")
  // and fills the boxes; Execute also shows it modally.
  void Open(const std::filesystem::path& mapSetFile);
  int Execute(const std::filesystem::path& mapSetFile);

  QLineEdit* Box(MapInfoField f) const;
  QDateEdit* DateBox() const { return date_; }
  MapInfoEditModel& Model() { return *model_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill();
  void AfterRecord(const std::optional<std::string>& change);

  maplib::Session& session_;
  maplib::IniFile* ini_;
  std::unique_ptr<MapInfoEditModel> model_;
  std::map<MapInfoField, QLineEdit*> boxes_;
  QDateEdit* date_ = nullptr;
  bool filling_ = false;
};

}  // namespace viewer
