#pragma once
// The township, range and section under the cursor: the PLS box of the position row,
// the commands "Display Township Range Section" and "Copy &PLS position to Clipboard",
// and the display-form dialog a double-click on the box opens. The box and the
// commands are there while the map set has land-survey data.
#include <QObject>
#include <QString>

#include "maplib/mapsets.h"
#include "maplib/vieweroptions.h"

class QAction;
class QLineEdit;
class QStatusBar;
class QWidget;

namespace maplib {
class IniFile;
class UserInterface;
}  // namespace maplib

namespace viewer {

struct MapCursor;

class LandSurveyBox : public QObject {
  Q_OBJECT
 public:
  LandSurveyBox(QWidget& window, maplib::Session& session, maplib::ViewerOptions& options, maplib::IniFile& ini,
                maplib::UserInterface& ui, const MapCursor& cursor);

  // The box, at the right end of the status bar.
  void AddTo(QStatusBar& bar);
  // The two commands, kept so that they follow the map set's data.
  void SetDisplayAction(QAction* action) { displayAction_ = action; }
  void SetCopyAction(QAction* action) { copyAction_ = action; }
  // Shows or hides the box and the commands for the data of the map set now loaded.
  void Refresh();

  // The description of the position under the cursor, in the chosen form; empty off
  // the map and outside every township.
  void FollowCursor();
  QString Text() const;
  // "Display Township Range Section": whenever it is checked, the warning about what
  // the descriptions are (and are not) is shown first.
  bool Shown() const { return options_.PLS; }
  void SetShown(bool on);
  void CopyToClipboard();
  // The display-form dialog; the form chosen is kept in the configuration.
  void Configure();
  int Form() const { return form_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;  // a double-click on the box

 private:
  bool Available() const { return session_.Survey.Active(); }

  QWidget& window_;
  maplib::Session& session_;
  maplib::ViewerOptions& options_;
  maplib::IniFile& ini_;
  maplib::UserInterface& ui_;
  const MapCursor& cursor_;
  int form_;
  QLineEdit* box_ = nullptr;
  QAction* displayAction_ = nullptr;
  QAction* copyAction_ = nullptr;
};

}  // namespace viewer
