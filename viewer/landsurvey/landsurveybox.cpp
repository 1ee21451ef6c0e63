/*
 * Drives the PLS box and its two commands from the session's land-survey data, the cursor and the
 * viewer options. Refresh sets their visibility whenever the data may have changed, and
 * FollowCursor rewrites the box text as the cursor moves. A double-click reaches Configure through
 * the event filter, and the chosen form is kept in the ini file.
 */
#include "viewer/landsurvey/landsurveybox.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>

#include "geodesy/datum.h"
#include "geodesy/landsurvey.h"
#include "maplib/configkeys.h"
#include "maplib/inifile.h"
#include "maplib/userinterface.h"
#include "viewer/landsurvey/landsurveydialog.h"
#include "viewer/mapwindow/mapcursor.h"
#include "viewer/qtext.h"

namespace viewer {

// A stored form outside 0 to kPlsFormCount - 1 is clamped, so -1 becomes 0.
LandSurveyBox::LandSurveyBox(QWidget& window, maplib::Session& session, maplib::ViewerOptions& options,
                             maplib::IniFile& ini, maplib::UserInterface& ui, const MapCursor& cursor)
    : window_(window),
      session_(session),
      options_(options),
      ini_(ini),
      ui_(ui),
      cursor_(cursor),
      form_(std::clamp(maplib::ReadKey(ini, maplib::kPlsDisplayFormKey), 0, geodesy::kPlsFormCount - 1)) {}

void LandSurveyBox::AddTo(QStatusBar& bar) {
  box_ = new QLineEdit(&bar);
  box_->setObjectName("PLSDisp");
  box_->setReadOnly(true);
  box_->setMinimumWidth(260);
  box_->setToolTip("PLS Coordinate, double-click to format; Ctrl-Z copies to clipboard");
  box_->installEventFilter(this);
  bar.addPermanentWidget(box_);
  Refresh();
}

void LandSurveyBox::Refresh() {
  // The box appears only when there is data and the option is on, while the commands follow the
  // data alone.
  if (box_) box_->setVisible(Available() && Shown());
  if (displayAction_) {
    displayAction_->setVisible(Available());
    // Blocks the action's signals so that syncing the check mark does not run its handlers again.
    const QSignalBlocker block(displayAction_);
    displayAction_->setChecked(Shown());
  }
  if (copyAction_) copyAction_->setVisible(Available());
  // Clears text left over from a map set whose data is gone.
  if (box_ && !Available()) box_->clear();
}

QString LandSurveyBox::Text() const {
  if (!Available() || !cursor_.onMap) return QString();
  // The cursor position is shifted to NAD27 before the survey describes it.
  return ToQt(session_.Survey.Text(geodesy::ConvertDatum(cursor_.latLon, geodesy::kNAD27), form_));
}

void LandSurveyBox::FollowCursor() {
  if (box_ && Available() && Shown()) box_->setText(Text());
}

void LandSurveyBox::SetShown(bool on) {
  // The option is stored even without data, so it takes effect once data is loaded. The warning is
  // shown only when turning it on while data is present.
  options_.PLS = on;
  if (on && Available()) {
    ui_.Message(maplib::MessageKind::Information, maplib::LandSurvey::Warning());
    options_.PLSWarningShown = true;
  }
  Refresh();
  FollowCursor();
}

void LandSurveyBox::CopyToClipboard() {
  if (Available() && box_) QGuiApplication::clipboard()->setText(box_->text());
}

void LandSurveyBox::Configure() {
  // The form is read however the dialog closes, then written to the configuration.
  LandSurveyDialog dialog(form_, session_.Survey.Status(), &window_);
  dialog.exec();
  form_ = dialog.Form();
  maplib::WriteKey(ini_, maplib::kPlsDisplayFormKey, form_);
  FollowCursor();
}

bool LandSurveyBox::eventFilter(QObject* watched, QEvent* e) {
  // Returning true consumes the double-click, so the read-only box does not also handle it.
  if (watched == box_ && e->type() == QEvent::MouseButtonDblClick) {
    Configure();
    return true;
  }
  return false;
}

}  // namespace viewer
