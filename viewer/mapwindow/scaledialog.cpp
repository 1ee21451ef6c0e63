/*
 * Lists the map of each series that covers one position as a numbered radio item, and reads a
 * chosen item back. ScaleChoices joins a scale label and the map name with the middle dot, so
 * ChoiceMapIndex can recover the map from that text by name. ScaleDialog shows the items, and
 * Chosen gives the checked item's index in the choices.
 */
#include "viewer/mapwindow/scaledialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/text1252.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {
constexpr char kDot = '\xB7';  // the middle dot between the scale and the map name
}

std::vector<ScaleChoice> ScaleChoices(maplib::MapTable& table, const geodesy::LatLon& position) {
  static constexpr struct {
    int type;
    const char* scale;
  } kSeries[] = {{maplib::kMap24K, "  1:24,000 \xB7 "},
                 {maplib::kMap63K, "  1:63,000 \xB7 "},
                 {maplib::kMap100K, "  1:100,000 \xB7 "},
                 {maplib::kMap250K, "  1:250,000 \xB7"}};
  std::vector<ScaleChoice> out;
  for (const auto& s : kSeries) {
    // FindMapExactly gives a negative index when no map of this type covers the position, and then
    // that series gets no item.
    const int index = table.FindMapExactly(position, s.type);
    if (index < 0) continue;
    // The numbering counts only the items already added: with maps for 24K and 250K only, the
    // items start "&1" and "&2", and the & gives each a keyboard mnemonic.
    out.push_back({s.type, index, "&" + std::to_string(out.size() + 1) + s.scale + table[index].MapName});
  }
  return out;
}

int ChoiceMapIndex(const maplib::MapTable& table, const std::string& itemText) {
  // The text before the first middle dot is the scale label; when there is no dot there is no map,
  // and the result is -1.
  const size_t dot = itemText.find(kDot);
  if (dot == std::string::npos) return -1;
  // kMapUnknown lets the name match a map of any series.
  return table.FindMapByName(itemText.substr(dot + 1), maplib::kMapUnknown);
}

std::string NoMapAtCursorText(const std::string& positionText) {
  return "Current Cursor Location: \r\n  " + positionText + "\r\n" + "\r\n" +
         "No map, at any scale, exists in this map set for that cursor " + "location.";
}

ScaleDialog::ScaleDialog(const std::string& positionText, const std::vector<ScaleChoice>& choices, int currentIndex,
                         QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Change Map Scale");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(ToQt(positionText), this));
  auto* box = new QGroupBox("Available Map Scales at Cursor Location", this);
  auto* boxLayout = new QVBoxLayout(box);
  group_ = new QButtonGroup(this);
  for (size_t i = 0; i < choices.size(); ++i) {
    auto* b = new QRadioButton(ToQt(choices[i].text), box);
    // The id is the item's position in choices, which is what Chosen returns.
    group_->addButton(b, static_cast<int>(i));
    boxLayout->addWidget(b);
    if (choices[i].index == currentIndex) b->setChecked(true);
  }
  // When no choice holds the current map, the first one is checked so OK always gives an item;
  // with no choices nothing is checked and Chosen gives -1.
  if (!group_->checkedButton() && !choices.empty()) group_->button(0)->setChecked(true);
  layout->addWidget(box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

int ScaleDialog::Chosen() const { return group_->checkedId(); }

}  // namespace viewer
