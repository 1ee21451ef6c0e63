/*
 * Shows the detailed map information of a record as read-only text. The text is built from the
 * record, the table and the known map sets' names, and prefixed by the index. It is then put into
 * a memo in a fixed-width font without wrapping.
 */
#include "viewer/mapinfo/mapinfowindow.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "maplib/mapinfotext.h"
#include "maplib/mapsettable.h"
#include "viewer/qtext.h"

namespace viewer {

std::string DetailedMapInformationText(int index, const maplib::MapInfoRecord& r, const maplib::MapTable& table) {
  // Index 5 gives "Index: 5" and a CR LF, followed by the information text, which names map-set
  // codes through the known map sets.
  return "Index: " + std::to_string(index) + "\r\n" + maplib::MapInfoText(r, table, [](const std::string& code) {
           return maplib::KnownMapSets().MapSetNameOf(code);
         });
}

MapInfoWindow::MapInfoWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Detailed Map Information");
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo");
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // No wrapping and a fixed-width font keep each line of the text on one row with its characters
  // lined up.
  memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  // OK closes the dialog as accepted; the memo cannot be edited, so there is nothing to save.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_);
  layout->addWidget(buttons);
  resize(520, 380);
}

void MapInfoWindow::SetText(const std::string& cp1252) {
  // The text's lines end in CR LF; the memo wants one line break each.
  QString text = ToQt(cp1252);
  text.replace("\r\n", "\n");
  memo_->setPlainText(text);
}

void ShowDetailedMapInformation(QWidget* parent, int index, const maplib::MapInfoRecord& r,
                                const maplib::MapTable& table) {
  // The dialog lives on the stack, and exec blocks until it is closed.
  MapInfoWindow dialog(parent);
  dialog.SetText(DetailedMapInformationText(index, r, table));
  dialog.exec();
}

}  // namespace viewer
