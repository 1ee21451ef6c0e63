#pragma once
// "Display Distance and Area": asked when a pencil trace ends, whether its label should
// show the perimeter and, for a closed shape, the area. The choices are read from the
// configuration when the dialog is made and written back when it goes.
#include <QDialog>

#include <string>

class QButtonGroup;
class QGroupBox;

namespace maplib {
class IniFile;
}

namespace viewer {

class DistanceAreaDialog : public QDialog {
  Q_OBJECT
 public:
  // `ini` must outlive the dialog.
  explicit DistanceAreaDialog(maplib::IniFile& ini, QWidget* parent = nullptr);
  ~DistanceAreaDialog() override;

  // Shows the dialog modally: the token text (DistAreaText), empty on Cancel. The area
  // group is enabled only for a closed shape.
  std::string Execute(bool areaEnabled);

  void SetAreaEnabled(bool on);
  bool AreaEnabled() const;
  int DistType() const;  // the "Perimeter Display" item, 0.."Miles"
  int AreaType() const;  // the "Area Display" item, 0.."Hectars"
  // The text that OK gives with the current choices.
  std::string ResultText() const;
  // Puts the choices into the configuration (in memory; saved with the other keys).
  // The destructor does it too; the window calls it before the configuration goes to
  // disk at shut-down.
  void WriteSettings();

 private:
  maplib::IniFile& ini_;
  QButtonGroup* dist_;
  QButtonGroup* area_;
  QGroupBox* areaBox_;
};

}  // namespace viewer
