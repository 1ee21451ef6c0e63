#pragma once
// "Coordinate, S&ystem Options...": how positions are written (the cursor readout's
// style, compass letters or signs, the letter's place, the order), the spike box's
// distance unit, the area unit of tracing, the map cache's size and emptying, and the
// {Measurement Spike}'s position; a second page holds the options that have no menu
// command. Every choice takes effect at once; Cancel returns the stored ones (the
// readout's style and the distance unit stay). Made once with the map window, shown and
// hidden.
#include <QDialog>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "viewer/options/optionsmodel.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace maplib {
class UserInterface;
}

namespace viewer {

struct MapWindowParts;

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  // Reads the dialog's keys from `ini`; `ui` reports on emptying the cache.
  OptionsDialog(MapWindowParts& parts, maplib::IniFile& ini, maplib::UserInterface& ui, QWidget* parent = nullptr);

  // Help button: the help page at the dialog's topic; nothing happens while it is not set.
  std::function<void(int topic)> OnHelp;

  // Sets every control from the options and writes the samples again.
  void SetAll();
  // The spike edit left: its text, when it parses, becomes the spike.
  void SpikeEdited();
  void EmptyMapCache();

  void reject() override;  // Cancel and Esc

 signals:
  // The options changed: what shows them follows.
  void optionsChanged();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;  // hides, as OK does

 private:
  QWidget* CoordinatePage();
  QWidget* MorePage();
  // A group box of radio items named `name`, one per text; `chosen` runs on a click.
  QButtonGroup* RadioGroup(const char* name, const QString& title, const QStringList& items,
                           const std::function<void(int)>& chosen);
  QCheckBox* OptionBox(const char* name, const QString& text, bool maplib::ViewerOptions::*flag);
  // After a change: the map window follows, the dialog shows the result.
  void Changed();

  MapWindowParts& parts_;
  maplib::UserInterface& ui_;
  OptionsModel model_;
  QButtonGroup* styles_ = nullptr;       // rgDefCoor
  QButtonGroup* hemisphere_ = nullptr;   // rgNSEW
  QButtonGroup* letterPlace_ = nullptr;  // rgNSEWBefore
  QButtonGroup* order_ = nullptr;        // rgCoorOrder
  QButtonGroup* distance_ = nullptr;     // rgDist
  QButtonGroup* area_ = nullptr;         // rgAreaUnits
  QButtonGroup* elevationUnit_ = nullptr;
  QComboBox* cacheSize_ = nullptr;                                           // cbCacheSize
  QLineEdit* spike_ = nullptr;                                               // MSpike
  std::string spikeShown_;                                                   // the spike's text as last shown
  std::vector<std::pair<QCheckBox*, bool maplib::ViewerOptions::*>> flags_;  // the second page's boxes
};

}  // namespace viewer
