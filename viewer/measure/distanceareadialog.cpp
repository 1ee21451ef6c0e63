/*
 * Builds the dialog's two radio groups from the item lists and checks the choices read from the
 * configuration. Execute enables or disables the area group and runs the dialog modally. It then
 * turns the choices into token text with DistAreaText. The choices are written back whether the
 * dialog ended with OK or Cancel.
 */
#include "viewer/measure/distanceareadialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "maplib/inifile.h"
#include "viewer/measure/distareatokens.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

// Button ids equal item indexes, so checkedId can index the token arrays directly.
template <size_t N>
QButtonGroup* RadioGroup(QGroupBox* box, const std::array<const char*, N>& items, int chosen) {
  auto* group = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  for (size_t i = 0; i < N; ++i) {
    auto* b = new QRadioButton(ToQt(items[i]), box);
    group->addButton(b, static_cast<int>(i));
    layout->addWidget(b);
  }
  // A hand-edited value outside the list falls back to "None".
  if (chosen < 0 || static_cast<size_t>(chosen) >= N) chosen = 0;
  group->button(chosen)->setChecked(true);
  return group;
}

}  // namespace

DistanceAreaDialog::DistanceAreaDialog(maplib::IniFile& ini, QWidget* parent) : QDialog(parent), ini_(ini) {
  setWindowTitle("Display Distance and Area");
  auto* layout = new QVBoxLayout(this);
  auto* question = new QLabel("Would you like to annotate the perimeter and area for the shape you just traced?", this);
  question->setWordWrap(true);
  layout->addWidget(question);

  auto* groups = new QHBoxLayout;
  auto* distBox = new QGroupBox("Perimeter Display", this);
  dist_ = RadioGroup(distBox, kPerimeterItems, ini_.ReadInteger(kDispDistAreaSection, kDistTypeKey, 0));
  areaBox_ = new QGroupBox("Area Display", this);
  area_ = RadioGroup(areaBox_, kAreaItems, ini_.ReadInteger(kDispDistAreaSection, kAreaTypeKey, 0));
  groups->addWidget(distBox);
  groups->addWidget(areaBox_);
  layout->addLayout(groups);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("&OK", this);
  auto* cancel = new QPushButton("&Cancel", this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

DistanceAreaDialog::~DistanceAreaDialog() { WriteSettings(); }

std::string DistanceAreaDialog::Execute(bool areaEnabled) {
  SetAreaEnabled(areaEnabled);
  // On Cancel, DistAreaText returns an empty text.
  const bool accepted = exec() == QDialog::Accepted;
  return DistAreaText(accepted, DistType(), AreaType(), AreaEnabled());
}

void DistanceAreaDialog::SetAreaEnabled(bool on) { areaBox_->setEnabled(on); }
// isEnabledTo(this) reads the box's own enabled state, set by SetAreaEnabled, whatever the
// dialog's own state.
bool DistanceAreaDialog::AreaEnabled() const { return areaBox_->isEnabledTo(this); }
int DistanceAreaDialog::DistType() const { return dist_->checkedId(); }
int DistanceAreaDialog::AreaType() const { return area_->checkedId(); }

// Gives the text OK would give, without showing the dialog.
std::string DistanceAreaDialog::ResultText() const { return DistAreaText(true, DistType(), AreaType(), AreaEnabled()); }

void DistanceAreaDialog::WriteSettings() {
  // Only the in-memory configuration changes here.
  ini_.WriteInteger(kDispDistAreaSection, kDistTypeKey, DistType());
  ini_.WriteInteger(kDispDistAreaSection, kAreaTypeKey, AreaType());
}

}  // namespace viewer
