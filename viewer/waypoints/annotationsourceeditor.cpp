/*
 * Shows the annotation file as editable text; the document's modified flag drives the caret
 * label's star, the close question and whether Apply writes. Apply is the one path that saves,
 * asking for a name when there is no current file, and then calls the reload hook; SetAnnotations,
 * SaveFile and SaveFileAs all go through it. busy_, counted by BusyScope around hook calls and
 * Apply, makes commands and ordinary closes refuse while one runs, and ForceClose sets closing_ to
 * skip that check and the question. Settings are read when the window is first shown and written
 * only after that.
 */
#include "viewer/waypoints/annotationsourceeditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "annotations/annotationwriter.h"
#include "maplib/configkeys.h"
#include "maplib/inifile.h"
#include "viewer/qtext.h"
#include "viewer/windows/windowbounds.h"

namespace viewer {

namespace {

// With no primary screen, a fixed 1024 by 768 area is used.
QRect AvailableScreen() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A quarter of the screen high along its bottom (5 pixels free), 10 pixels from the
// left, as wide as the screen less 25 pixels but at most 725.
QRect DesignedBounds(const QRect& screen) {
  // Example on a 1920x1040 screen at (0,0): height 260; bottom() is 1039, so top = 1039+1-5-260 =
  // 775, leaving 5 pixels below the window; width = min(1895, 725) = 725.
  const int height = screen.height() / 4;
  return {screen.left() + 10, screen.bottom() + 1 - 5 - height, std::min(screen.width() - 25, 725), height};
}

// Yes is the default button; any result other than Yes or No, such as Cancel, becomes Stay.
SourceCloseAnswer AskWithMessageBox(QWidget* parent, const std::string& question) {
  switch (QMessageBox::question(parent, "Annotation Source Editor", ToQt(question),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return SourceCloseAnswer::Save;
    case QMessageBox::No: return SourceCloseAnswer::Discard;
    default: return SourceCloseAnswer::Stay;
  }
}

}  // namespace

// The editor's own commands lock the annotations too: while one runs, the lock does not
// close the editor.
struct AnnotationSourceEditor::BusyScope {
  // A counter rather than a flag, so scopes can nest; Apply and closeEvent refuse while it is
  // above zero.
  explicit BusyScope(AnnotationSourceEditor& e) : e_(e) { ++e_.busy_; }
  ~BusyScope() { --e_.busy_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  AnnotationSourceEditor& e_;
};

// Only a reference to `annotationFile` is kept, so the path must outlive the editor; Apply and
// SaveFileAs assign to it directly.
AnnotationSourceEditor::AnnotationSourceEditor(std::filesystem::path& annotationFile, maplib::IniFile* ini,
                                               AnnotationSourceHooks hooks, QWidget* parent)
    : QMainWindow(parent), annotationFile_(annotationFile), ini_(ini), hooks_(std::move(hooks)) {
  setObjectName("AnnotationSourceEditor");
  setWindowTitle("Annotation Source Editor");
  // askOnClose is public, so callers can replace this message box.
  askOnClose = [this](const std::string& question) { return AskWithMessageBox(this, question); };

  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName("SourceText");
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setCentralWidget(editor_);

  caret_ = new QLabel(this);
  caret_->setObjectName("Caret");
  // Sized for the widest expected caret text, the "%4d:%3d" form plus the star, so the status bar
  // does not shift as the numbers grow.
  caret_->setMinimumWidth(caret_->fontMetrics().horizontalAdvance("0000:000 *") + 12);
  status_ = new QLabel(this);
  status_->setMinimumWidth(1);
  statusBar()->addWidget(caret_);
  statusBar()->addWidget(status_, 1);

  BuildMenus();
  connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, &AnnotationSourceEditor::UpdateCaret);
  // Both signals refresh the caret label, so its star follows the modified flag as well as the
  // cursor.
  connect(editor_, &QPlainTextEdit::modificationChanged, this, &AnnotationSourceEditor::UpdateCaret);
  UpdateCaret();
}

AnnotationSourceEditor::~AnnotationSourceEditor() { WriteSettings(); }

void AnnotationSourceEditor::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  connect(file->addAction("&New"), &QAction::triggered, this, &AnnotationSourceEditor::NewFile);
  QAction* open = file->addAction("&Open...");
  open->setShortcut(QKeySequence("Ctrl+O"));
  connect(open, &QAction::triggered, this, &AnnotationSourceEditor::OpenFile);
  QAction* save = file->addAction("&Save");
  save->setShortcut(QKeySequence("Ctrl+S"));
  connect(save, &QAction::triggered, this, &AnnotationSourceEditor::SaveFile);
  connect(file->addAction("Save &As..."), &QAction::triggered, this, &AnnotationSourceEditor::SaveFileAs);
  file->addSeparator();
  connect(file->addAction("&Close"), &QAction::triggered, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu("&Edit");
  cut_ = edit->addAction("Cu&t to Clipboard");
  cut_->setShortcut(QKeySequence::Cut);
  connect(cut_, &QAction::triggered, editor_, &QPlainTextEdit::cut);
  copy_ = edit->addAction("&Copy to Clipboard");
  copy_->setShortcut(QKeySequence::Copy);
  connect(copy_, &QAction::triggered, editor_, &QPlainTextEdit::copy);
  QAction* paste = edit->addAction("&Paste from Clipboard");
  paste->setShortcut(QKeySequence::Paste);
  connect(paste, &QAction::triggered, editor_, &QPlainTextEdit::paste);
  edit->addSeparator();
  QAction* find = edit->addAction("&Find...");
  find->setShortcut(QKeySequence("Ctrl+F"));
  connect(find, &QAction::triggered, this, &AnnotationSourceEditor::FindDialog);
  QAction* again = edit->addAction("&Search Again");
  again->setShortcut(QKeySequence("F3"));
  // With no remembered search text, F3 opens the dialog instead.
  connect(again, &QAction::triggered, this, [this] {
    if (findText_.isEmpty())
      FindDialog();
    else
      FindNext(findText_);
  });
  edit->addSeparator();
  jump_ = edit->addAction("&Jump to This Coordinate");
  connect(jump_, &QAction::triggered, this, &AnnotationSourceEditor::JumpToCaretLine);
  // Cut and copy only with a selection.
  cut_->setEnabled(false);
  copy_->setEnabled(false);
  // copyAvailable reports whether there is a selection, so the two actions follow it.
  connect(editor_, &QPlainTextEdit::copyAvailable, cut_, &QAction::setEnabled);
  connect(editor_, &QPlainTextEdit::copyAvailable, copy_, &QAction::setEnabled);

  QAction* reannotate = menuBar()->addAction("&Reannotate");
  reannotate->setToolTip("Apply the text to the map");
  connect(reannotate, &QAction::triggered, this, &AnnotationSourceEditor::SetAnnotations);
  connect(menuBar()->addAction("&Jump"), &QAction::triggered, this, &AnnotationSourceEditor::JumpToCaretLine);

  // The text's own menu, with the jump to the line clicked.
  editor_->setContextMenuPolicy(Qt::CustomContextMenu);
  // A new standard menu is built for each request and deleted after exec; jump_ belongs to the
  // Edit menu, so deleting this menu leaves the action in place.
  connect(editor_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = editor_->createStandardContextMenu(at);
    menu->addSeparator();
    menu->addAction(jump_);
    menu->exec(editor_->viewport()->mapToGlobal(at));
    delete menu;
  });
}

// The Yes, No and Cancel named in the text map to Save, Discard and Stay in AskWithMessageBox.
std::string AnnotationSourceEditor::CloseQuestion(const std::filesystem::path& file) {
  return "The map annotations have been modified but not yet saved to disk, would you like to save the "
         "changes?\r\n\r\nPress: \r\n  Yes - Save changes to '" +
         file.string() + "' then exit" + "\r\n" + "  No - Ignore changes, revert to last saved annotations" + "\r\n" +
         "  Cancel - Don't exit the Waypoint Source Editor";
}

void AnnotationSourceEditor::ShowWindow() {
  if (!settingsRead_) ReadSettings();
  // The text is reloaded unless the window is already open with unsaved edits. beforeLoad runs
  // inside a BusyScope, so a lock it takes does not force the editor closed.
  if (!isVisible() || !Modified()) {
    if (hooks_.beforeLoad) {
      BusyScope busy(*this);
      hooks_.beforeLoad();
    }
    LoadText();
  }
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  editor_->setFocus();
}

// An empty path gives an empty text, and a file that cannot be opened also reads as empty.
void AnnotationSourceEditor::LoadText() {
  std::string bytes;
  if (!annotationFile_.empty()) {
    SetStatus("Reading waypoints from " + annotationFile_.string());
    std::ifstream in(annotationFile_, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The editor works in lines ending in LF; they are written back as the file had them.
  crlfLines_ = bytes.find('\n') == std::string::npos || bytes.find("\r\n") != std::string::npos;
  QString text = ToQt(bytes);
  text.replace("\r\n", "\n");
  editor_->setPlainText(text);
  // A freshly loaded text counts as unchanged, so closing right after a load asks nothing.
  editor_->document()->setModified(false);
  UpdateCaption();
  UpdateCaret();
}

void AnnotationSourceEditor::ReadSettings() {
  // This is set first, so WriteSettings works even when there is no configuration.
  settingsRead_ = true;
  const QRect screen = AvailableScreen();
  const QRect designed = DesignedBounds(screen);
  setGeometry(ini_ ? ReadWindowBounds(*ini_, maplib::kSecWaypoints, designed, screen) : designed);
  if (!ini_) return;
  findText_ = ToQt(maplib::ReadKey(*ini_, maplib::kSourceEditorFindTextKey));
  // A stored position is used only when both coordinates are non-negative (see FindDialog); the
  // default (-1,-1) leaves the placement to Qt.
  findPosition_ = {maplib::ReadKey(*ini_, maplib::kSourceEditorFindLeftKey),
                   maplib::ReadKey(*ini_, maplib::kSourceEditorFindTopKey)};
}

void AnnotationSourceEditor::WriteSettings() {
  // Before the first read, writing would replace the stored bounds with values that were never
  // loaded.
  if (!ini_ || !settingsRead_) return;
  WriteWindowBounds(*ini_, maplib::kSecWaypoints, geometry());
  maplib::WriteKey(*ini_, maplib::kSourceEditorFindTextKey, FromQt(findText_));
  maplib::WriteKey(*ini_, maplib::kSourceEditorFindLeftKey, findPosition_.x());
  maplib::WriteKey(*ini_, maplib::kSourceEditorFindTopKey, findPosition_.y());
}

bool AnnotationSourceEditor::Modified() const { return editor_->document()->isModified(); }

QString AnnotationSourceEditor::CaretText() const { return caret_->text(); }
QString AnnotationSourceEditor::StatusText() const { return status_->text(); }

void AnnotationSourceEditor::UpdateCaret() {
  const QTextCursor c = editor_->textCursor();
  caret_->setText(QString::asprintf("%4d:%3d", c.blockNumber() + 1, c.positionInBlock() + 1) +
                  (Modified() ? " *" : ""));
}

void AnnotationSourceEditor::UpdateCaption() {
  setWindowTitle(ToQt("Waypoint Source Editor: " + annotationFile_.string()));
}

void AnnotationSourceEditor::SetStatus(const std::string& text) { status_->setText(ToQt(text)); }

bool AnnotationSourceEditor::WriteText(const std::filesystem::path& file) {
  QString text = editor_->toPlainText();
  // The text is turned back into the file's line endings recorded by LoadText.
  if (crlfLines_) text.replace("\n", "\r\n");
  static const annotations::AnnotationEnvironment kSilent;
  return annotations::WriteAnnotationFileText(FromQt(text), file, hooks_.environment ? hooks_.environment() : kSilent);
}

bool AnnotationSourceEditor::Apply(bool always) {
  // busy_ is also above zero during NewFile's, OpenFile's and ShowWindow's hook calls, so Apply
  // refuses then too.
  if (busy_) return false;  // already applying: the second request is refused
  BusyScope busy(*this);
  // The whole window is disabled while saving and reloading, so no edits or commands come in
  // between.
  setEnabled(false);
  bool ok = true;
  // `always` writes even an unchanged text. When the text is unchanged and `always` is false, ok
  // stays true and the set is still reloaded without a write.
  if (always || Modified()) {
    if (annotationFile_.empty()) {
      // Without a current file a name is asked for; Cancel leaves ok false, so nothing is written
      // or reloaded.
      const auto name = hooks_.askSaveName ? hooks_.askSaveName() : std::nullopt;
      ok = name.has_value();
      if (ok) annotationFile_ = *name;
    }
    if (ok) {
      SetStatus("Saving coordinates...");
      ok = WriteText(annotationFile_);
    }
    // The modified flag is cleared only after a successful write, so a failed save keeps the
    // changes and the close question.
    if (ok) editor_->document()->setModified(false);
  }
  if (ok) {
    SetStatus("Setting coordinates to map from source...");
    if (hooks_.reload) hooks_.reload();
    SetStatus("");
  } else {
    SetStatus("The annotations were not saved.");
  }
  UpdateCaption();
  setEnabled(true);
  return ok;
}

bool AnnotationSourceEditor::SetAnnotations() { return Apply(false); }

bool AnnotationSourceEditor::SaveFile() { return Apply(true); }

// The name is asked for inside a BusyScope that ends before Apply, because Apply refuses while
// busy_ is above zero.
bool AnnotationSourceEditor::SaveFileAs() {
  if (busy_) return false;
  std::optional<std::filesystem::path> name;
  {
    BusyScope busy(*this);
    name = hooks_.askSaveName ? hooks_.askSaveName() : std::nullopt;
  }
  if (!name) return false;
  const std::filesystem::path previous = annotationFile_;
  annotationFile_ = *name;
  // If the save fails, the previous current file is restored.
  if (!Apply(true)) {
    annotationFile_ = previous;
    UpdateCaption();
    return false;
  }
  return true;
}

bool AnnotationSourceEditor::SettleChanges() {
  if (!Modified()) return true;
  // Without a question callback the answer is Stay, so nothing modified is lost.
  switch (askOnClose ? askOnClose(CloseQuestion(annotationFile_)) : SourceCloseAnswer::Stay) {
    case SourceCloseAnswer::Save: return SetAnnotations();
    // Discard only clears the flag; the caller then replaces or closes the text.
    case SourceCloseAnswer::Discard: editor_->document()->setModified(false); return true;
    case SourceCloseAnswer::Stay: return false;
  }
  // Reached only for a value outside the three answers.
  return false;
}

void AnnotationSourceEditor::NewFile() {
  if (busy_ || !SettleChanges()) return;
  {
    BusyScope busy(*this);
    if (hooks_.newFile) hooks_.newFile();
  }
  crlfLines_ = true;
  editor_->clear();
  // The empty text is marked modified, so a close asks and a save writes it even though nothing
  // was typed.
  editor_->document()->setModified(true);
  UpdateCaption();
  UpdateCaret();
}

void AnnotationSourceEditor::OpenFile() {
  if (busy_ || !SettleChanges()) return;
  bool opened = false;
  {
    BusyScope busy(*this);
    opened = hooks_.openFile && hooks_.openFile();
  }
  // The text is reloaded only when the hook reports that a file was opened.
  if (opened) LoadText();
}

void AnnotationSourceEditor::ForceClose() {
  if (!isVisible()) return;
  // Changes are saved without a question; closing_ then makes closeEvent skip the busy check and
  // the question for this close alone.
  if (Modified()) SetAnnotations();
  closing_ = true;
  close();
  closing_ = false;
}

bool AnnotationSourceEditor::JumpToCaretLine() {
  const QTextCursor c = editor_->textCursor();
  if (!hooks_.gotoPlace) return false;
  return hooks_.gotoPlace(FromQt(c.block().text()), "Jump (line " + std::to_string(c.blockNumber() + 1) + ")");
}

bool AnnotationSourceEditor::FindNext(const QString& text) {
  if (text.isEmpty()) return false;
  // The text is remembered even when it is not found, so F3 repeats it.
  findText_ = text;
  // From the end of the selection on, so that the next search finds the next one.
  const QTextCursor found = editor_->document()->find(text, editor_->textCursor().selectionEnd());
  if (found.isNull()) {
    SetStatus("\"" + FromQt(text) + "\" not found.");
    return false;
  }
  editor_->setTextCursor(found);
  SetStatus("");
  return true;
}

void AnnotationSourceEditor::FindDialog() {
  QInputDialog dialog(this);
  dialog.setWindowTitle("Find");
  dialog.setLabelText("Find what:");
  dialog.setTextValue(findText_);
  // The dialog's position is kept even on Cancel and is reused from then on.
  if (findPosition_.x() >= 0 && findPosition_.y() >= 0) dialog.move(findPosition_);
  const bool ok = dialog.exec() == QDialog::Accepted;
  findPosition_ = dialog.pos();
  if (ok) FindNext(dialog.textValue());
}

void AnnotationSourceEditor::closeEvent(QCloseEvent* e) {
  // An ordinary close is refused while a command runs or when the user chooses Stay or the save
  // fails; settings are written only for closes that go through.
  if (!closing_ && (busy_ || !SettleChanges())) {
    e->ignore();
    return;
  }
  WriteSettings();
  QMainWindow::closeEvent(e);
}

}  // namespace viewer
