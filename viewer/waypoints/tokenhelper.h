#pragma once
// "Token Helper": the list of percent tokens with what each stands for; a click adds the
// token to the box below, and OK hands the box's text back to the field that asked.
#include <QDialog>

#include <optional>

class QLineEdit;
class QListWidget;

namespace viewer {

class TokenHelper : public QDialog {
  Q_OBJECT
 public:
  explicit TokenHelper(QWidget* parent = nullptr);

  // The helper for `text` (the field's text); the land-survey tokens are listed while
  // `landSurveyActive`. The edited text on OK, nothing on Cancel.
  std::optional<QString> Edit(const QString& text, bool landSurveyActive);
  // Fills the list as Edit does, without showing the window (and for the tests).
  void Prepare(const QString& text, bool landSurveyActive);
  QListWidget* List() const { return list_; }
  QLineEdit* Box() const { return box_; }

 private:
  QListWidget* list_;
  QLineEdit* box_;
};

}  // namespace viewer
