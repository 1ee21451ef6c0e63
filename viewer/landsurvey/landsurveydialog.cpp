/*
 * Shows one radio button per land-survey form, with the current form checked and the data's status
 * text below. Form reads back which button is checked.
 */
#include "viewer/landsurvey/landsurveydialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "geodesy/landsurvey.h"
#include "viewer/qtext.h"

namespace viewer {

LandSurveyDialog::LandSurveyDialog(int form, const std::string& status, QWidget* parent) : QDialog(parent) {
  setObjectName("ConfigPLS");
  setWindowTitle("Configure PLS Display Properties");
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox("PLS Display Type", this);
  box->setObjectName("PLSDispType");
  auto* items = new QVBoxLayout(box);
  group_ = new QButtonGroup(this);
  const QString quarter = QChar(0xBC);
  const QString texts[geodesy::kPlsFormCount] = {
      quarter + " " + quarter + " Section Display",
      "Offset from Best or Nearest Section Corner",
      "Offset from North West Corner",
      "Offset from North East Corner",
      "Offset from South East Corner (Pure Corner)",
      "Offset from South West Corner",
      "PMxx TxxN RxxE SxxQQQ Format",
  };
  for (int i = 0; i < geodesy::kPlsFormCount; ++i) {
    auto* button = new QRadioButton(texts[i], box);
    // The button id is the form number, so checkedId is the form directly.
    group_->addButton(button, i);
    items->addWidget(button);
  }
  // A form out of range selects the nearest end, so 9 checks the last button.
  if (QAbstractButton* b = group_->button(std::clamp(form, 0, geodesy::kPlsFormCount - 1))) b->setChecked(true);
  layout->addWidget(box);
  auto* state = new QLabel(ToQt(status), this);
  state->setObjectName("PLSStat");
  state->setWordWrap(true);
  layout->addWidget(state);
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(ok);
}

// checkedId is -1 when no button is checked, and max turns that into form 0.
int LandSurveyDialog::Form() const { return std::max(0, group_->checkedId()); }

}  // namespace viewer
