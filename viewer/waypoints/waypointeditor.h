#pragma once
// "Edit Waypoint": the modal editor of one annotation, with the pages "Simple
// Waypoint", "Coordinate Details", "Symbol", "Line", "Links" and the DXF drawing. It
// edits a working copy; OK writes the copy back when it was changed, "&Apply" at once,
// "Delete" frees the slot. What it decides lives in waypointeditmodel.h and
// annotations/waypointnames.h; this class holds the controls and their wiring.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

#include "annotations/annotypes.h"
#include "annotations/waypointnames.h"
#include "maplib/userinterface.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace maplib {
class IniFile;
}

namespace viewer {

class AnnotationDocument;
class PobCircle;
class TokenHelper;

class WaypointEditor : public QDialog {
  Q_OBJECT
 public:
  enum class Page { Simple = 0, Details = 1, Symbol = 2, Line = 3, Links = 4, Dxf = 5 };

  // `notes` are the note settings the commands share; `ini` keeps the DXF page's
  // settings; icons are the bitmaps of `bmpDir`.
  WaypointEditor(AnnotationDocument& document, maplib::UserInterface& ui, annotations::WaypointNotes& notes,
                 maplib::IniFile& ini, std::filesystem::path bmpDir, QWidget* parent);
  ~WaypointEditor() override;

  // Edits slot `slot` starting on `page`, the window near screen point `at`; the modal
  // result. An annotation of an included file is refused (Rejected).
  int EditAnnotation(int slot, Page page, const QPoint& at);
  // The DXF page's settings into the configuration.
  void WriteSettings();

  const annotations::Annotation& WorkingCopy() const { return copy_; }
  bool Modified() const { return modified_; }
  // A change of the working copy, unless the pages are being filled.
  void AnnModified();
  // Whether the last edit moved the annotation.
  bool PositionChanged() const { return positionChanged_; }
  QTabWidget* Pages() const { return pages_; }
  // Asks whether the land-survey data are open (for the token helper).
  std::function<bool()> landSurveyActive;

 protected:
  void done(int result) override;

 private:
  void BuildSimplePage();
  void BuildDetailsPage();
  void BuildSymbolPage();
  void BuildLinePage();
  void BuildLinksPage();
  void BuildDxfPage();
  void FillPages();
  void FillSimplePage();
  void FillDetailsPage();
  void FillSymbolPage();
  void FillLinePage();
  void FillLinksPage();
  void FillDxfPage();
  void EnableSymbolControls();
  void ChooseNoteType(int type);
  bool TakeLocation(const QString& text);
  void ApplyNow();
  void DeleteWaypoint();
  void UseStyle(const annotations::AnnotationStyle& style);
  void LoadIcons();
  void MovePointOfBeginning(int dx, int dy);
  void DxfChanged();
  QString Tokens(const QString& text);
  QPushButton* ColourButton(const QString& name, std::function<annotations::BgrColor&()> field);
  void ShowColour(QPushButton* b, annotations::BgrColor c);

  AnnotationDocument& document_;
  maplib::UserInterface& ui_;
  annotations::WaypointNotes& notes_;
  maplib::IniFile& ini_;
  std::filesystem::path bmpDir_;
  TokenHelper* tokenHelper_;

  annotations::Annotation copy_;  // the working copy
  int slot_ = -1;
  bool modified_ = false;
  int filling_ = 0;  // while above 0, changes do not count
  bool positionChanged_ = false;
  std::string dxfInitialDir_;
  std::vector<std::function<void()>> refreshColours_;

  QTabWidget* pages_;
  // Simple Waypoint
  QButtonGroup* noteType_;
  QLineEdit* customNote_;
  QLabel* descShown_;
  QButtonGroup* simpleLine_;
  // Coordinate Details
  QLineEdit* location_;
  QLineEdit* name_;
  QCheckBox* autoName_;
  QPlainTextEdit* desc_;
  QCheckBox* autoInc_;
  QCheckBox* autoDec_;
  QLineEdit* note_;
  QPushButton* font_;
  QDoubleSpinBox* textRotation_;
  QComboBox* direction_;
  QSpinBox* offset_;
  QButtonGroup* textBack_;
  // Symbol
  QComboBox* kind_;
  QDoubleSpinBox* symX_;
  QDoubleSpinBox* symY_;
  QDoubleSpinBox* symRotation_;
  QSpinBox* marker_;
  QComboBox* brush_;
  QSpinBox* symWidth_;
  QListWidget* icons_;
  QLineEdit* iconFile_;
  QLabel* iconPreview_;
  // Line
  QButtonGroup* lineMode_;
  QComboBox* pen_;
  QSpinBox* lineWidth_;
  // Links
  QCheckBox* slide_;
  QLineEdit* link_;
  QPlainTextEdit* passThrough_;
  // DXF
  QLineEdit* dxfFile_;
  QComboBox* dxfUnits_;
  QLineEdit* dxfScale_;
  QSpinBox* dxfWidth_;
  QDoubleSpinBox* dxfRotation_;
  QCheckBox* dxfNoOffset_;
  QLineEdit* pobNorthing_;
  QLineEdit* pobEasting_;
  PobCircle* pob_;
  QLabel* pobText_;
  QCheckBox* autoApply_;
};

}  // namespace viewer
