#pragma once
// "Detailed Map Information": the current map's record as text, read-only.
#include <QDialog>

#include <string>

#include "maplib/mapinfo.h"
#include "maplib/maptable.h"

class QPlainTextEdit;

namespace viewer {

// "Index: " + index + "\r\n" + the detailed map information.
std::string DetailedMapInformationText(int index, const maplib::MapInfoRecord& r, const maplib::MapTable& table);

class MapInfoWindow : public QDialog {
  Q_OBJECT
 public:
  explicit MapInfoWindow(QWidget* parent = nullptr);
  void SetText(const std::string& cp1252);
  QPlainTextEdit* Memo() const { return memo_; }

 private:
  QPlainTextEdit* memo_;
};

// Menu "Detailed Map Information...": shows the text modally.
void ShowDetailedMapInformation(QWidget* parent, int index, const maplib::MapInfoRecord& r,
                                const maplib::MapTable& table);

}  // namespace viewer
