#pragma once
// "Configure PLS Display Properties": which of the seven land-survey descriptions the
// PLS box shows, with the state of the map set's land-survey data.
#include <QDialog>

#include <string>

class QButtonGroup;

namespace viewer {

class LandSurveyDialog : public QDialog {
  Q_OBJECT
 public:
  LandSurveyDialog(int form, const std::string& status, QWidget* parent = nullptr);
  int Form() const;  // 0 .. 6

 private:
  QButtonGroup* group_;
};

}  // namespace viewer
