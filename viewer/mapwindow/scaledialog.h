#pragma once
// "Change Map Scale": the maps of every series that cover a position, for the user to
// pick one.
#include <QDialog>

#include <string>
#include <vector>

#include "geodesy/coordinates.h"
#include "maplib/maptable.h"

class QButtonGroup;

namespace viewer {

struct ScaleChoice {
  int type;          // map type
  int index;         // map-table index
  std::string text;  // the radio item's text (Windows-1252)
};

// One choice per type, in the order 1:24,000, 1:63,360, 1:100,000, 1:250,000, for the
// types with a map at the position.
std::vector<ScaleChoice> ScaleChoices(maplib::MapTable& table, const geodesy::LatLon& position);

// The map an item names: the text after the middle dot, looked up by name (any type).
int ChoiceMapIndex(const maplib::MapTable& table, const std::string& itemText);

std::string NoMapAtCursorText(const std::string& positionText);

class ScaleDialog : public QDialog {
  Q_OBJECT
 public:
  ScaleDialog(const std::string& positionText, const std::vector<ScaleChoice>& choices, int currentIndex,
              QWidget* parent = nullptr);
  // The chosen item's index in the choices (-1 when none).
  int Chosen() const;

 private:
  QButtonGroup* group_;
};

}  // namespace viewer
