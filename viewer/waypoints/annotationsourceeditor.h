#pragma once
// "Annotation Source Editor": the current annotation file as plain text, applied to the
// map as a whole ("&Reannotate", and on every save), with the file commands, going to
// the coordinate of the caret's line, and a forward search. The text on screen is the
// file's: closing with changes asks whether to apply them; when another command locks
// the annotations the editor applies its changes without asking and closes.
#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "annotations/annoenv.h"

class QAction;
class QLabel;
class QPlainTextEdit;

namespace maplib {
class IniFile;
}

namespace viewer {

// The answers to the question asked when the editor closes with changes.
enum class SourceCloseAnswer { Save, Discard, Stay };

// What the editor asks of the map window.
struct AnnotationSourceHooks {
  // The annotation environment (where save errors are shown).
  std::function<annotations::AnnotationEnvironment&()> environment;
  // The set read again from the current file, with the map's automatic file.
  std::function<void()> reload;
  // "&New": a new annotation file becomes the current one.
  std::function<void()> newFile;
  // "&Open...": an annotation file chosen and opened; false on Cancel.
  std::function<bool()> openFile;
  // The dialog "Save Map Annotations To"; none on Cancel.
  std::function<std::optional<std::filesystem::path>()> askSaveName;
  // Shows the coordinate at the start of `text` on the map; `caller` names the request.
  std::function<bool(const std::string& text, const std::string& caller)> gotoPlace;
  // Before the text is shown: changes of the set not yet on disk are offered for saving,
  // so that the text is what the map shows.
  std::function<void()> beforeLoad;
};

class AnnotationSourceEditor : public QMainWindow {
  Q_OBJECT
 public:
  // `annotationFile` is the viewer's current annotation file; Save As changes it.
  AnnotationSourceEditor(std::filesystem::path& annotationFile, maplib::IniFile* ini, AnnotationSourceHooks hooks,
                         QWidget* parent = nullptr);
  ~AnnotationSourceEditor() override;

  // The close question; a message box with Yes, No and Cancel unless replaced.
  std::function<SourceCloseAnswer(const std::string& question)> askOnClose;
  static std::string CloseQuestion(const std::filesystem::path& file);

  // Shows the window with the file's text (an open window with changes keeps its text).
  void ShowWindow();
  // Reads the current file into the editor, not modified.
  void LoadText();

  // "&Reannotate": a modified text saved to the file, then the set read again from it.
  // False when the save failed or the editor was already applying its text.
  bool SetAnnotations();
  // When another command locks the annotations: a modified text saved and applied, then
  // the window closed without a question.
  void ForceClose();
  // The editor's own commands are running: a lock they take closes nothing.
  bool Busy() const { return busy_ > 0; }

  void NewFile();
  void OpenFile();
  bool SaveFile();
  bool SaveFileAs();
  // Goes to the coordinate on the caret's line.
  bool JumpToCaretLine();
  // Finds `text` forward from the end of the selection and selects it.
  bool FindNext(const QString& text);
  void FindDialog();

  QPlainTextEdit* Editor() const { return editor_; }
  QString CaretText() const;
  QString StatusText() const;
  bool Modified() const;
  QAction* CutAction() const { return cut_; }
  QAction* CopyAction() const { return copy_; }

  // Puts the bounds and the search into the configuration ("WAYPOINTS"); nothing before
  // the window was first shown.
  void WriteSettings();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  struct BusyScope;
  void ReadSettings();
  void BuildMenus();
  void UpdateCaret();
  void UpdateCaption();
  void SetStatus(const std::string& text);
  // Writes the text to `file` through the safe write of annotation files.
  bool WriteText(const std::filesystem::path& file);
  // Saves (when `always` or modified) and reads the set again.
  bool Apply(bool always);
  // A modified text before another file comes: the close question. False for Cancel (or
  // a failed save).
  bool SettleChanges();

  std::filesystem::path& annotationFile_;
  maplib::IniFile* ini_;
  AnnotationSourceHooks hooks_;
  bool settingsRead_ = false;
  int busy_ = 0;
  bool closing_ = false;   // closed without the question
  bool crlfLines_ = true;  // the file's lines end in CR LF (written back the same way)
  QString findText_;
  QPoint findPosition_{-1, -1};

  QPlainTextEdit* editor_;
  QLabel* caret_;
  QLabel* status_;
  QAction* cut_;
  QAction* copy_;
  QAction* jump_;
};

}  // namespace viewer
