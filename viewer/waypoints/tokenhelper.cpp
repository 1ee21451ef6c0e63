/*
 * A dialog that lists the token lines from TokenHelperLines above a one-line edit box. Clicking a
 * line appends the token that TokenOfLine takes from it, plus a space, to the box. Edit refills
 * the list for the land-survey flag and seeds the box with the given text through Prepare. It then
 * runs the dialog modally and returns the box's text on OK, or nothing on Cancel.
 */
#include "viewer/waypoints/tokenhelper.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "viewer/qtext.h"
#include "viewer/waypoints/waypointeditmodel.h"

namespace viewer {

TokenHelper::TokenHelper(QWidget* parent) : QDialog(parent) {
  setObjectName("TokenHelper");
  setWindowTitle("Token Helper");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("Tokens");
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(list_, 1);
  layout->addWidget(new QLabel("Click on tokens above to add to edited field:", this));
  box_ = new QLineEdit(this);
  box_->setObjectName("Edited");
  layout->addWidget(box_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // Each click appends and keeps the earlier text, so clicking the same line twice adds its
    // token twice.
    box_->setText(box_->text() + ToQt(TokenOfLine(FromQt(item->text()))) + " ");
  });
  resize(520, 460);
}

void TokenHelper::Prepare(const QString& text, bool landSurveyActive) {
  list_->clear();
  for (const std::string& line : TokenHelperLines(landSurveyActive)) list_->addItem(ToQt(line));
  box_->setText(text);
}

std::optional<QString> TokenHelper::Edit(const QString& text, bool landSurveyActive) {
  Prepare(text, landSurveyActive);
  if (exec() != QDialog::Accepted) return std::nullopt;
  return box_->text();
}

}  // namespace viewer
