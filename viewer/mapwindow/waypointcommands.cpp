/*
 * Carries out the map window's waypoint commands on the annotation set held by AnnotationDocument:
 * adding the cursor position through the editor or at once, editing the nearest or a numbered
 * annotation, moving a label by keypad digit, and opening a link. The two add commands hold an
 * AnnotationDocument::Lock while they run. Each change marks the set modified and ends with a
 * redraw or a save-and-reread. One editor, made by Editor() on first use, serves every command.
 * The note settings are read in the constructor and written back by WriteSettings.
 */
#include "viewer/mapwindow/waypointcommands.h"

#include <QDialog>
#include <QWidget>

#include "annotations/nearest.h"
#include "geodesy/utm.h"
#include "maplib/inifile.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/annotationdocument.h"
#include "viewer/mapwindow/mapcursor.h"
#include "viewer/waypoints/annotationlink.h"
#include "viewer/waypoints/waypointeditmodel.h"
#include "viewer/waypoints/waypointeditor.h"

namespace viewer {

WaypointCommands::WaypointCommands(QWidget& window, MapView& view, maplib::Session& session, maplib::IniFile& ini,
                                   maplib::UserInterface& ui, AnnotationDocument& annotations, const MapCursor& cursor)
    : window_(window), view_(view), session_(session), ini_(ini), ui_(ui), annotations_(annotations), cursor_(cursor) {
  // Read once here; WriteSettings puts them back into the same configuration.
  notes_.Settings.Read(ini_);
}

WaypointCommands::~WaypointCommands() = default;

WaypointEditor& WaypointCommands::Editor() {
  // Made on first call with the window as parent. The survey callback asks the session each time
  // it runs, so it follows later changes.
  if (!editor_) {
    editor_ = new WaypointEditor(annotations_, ui_, notes_, ini_, session_.Config.BMPDir, &window_);
    editor_->landSurveyActive = [this] { return session_.Survey.Active(); };
  }
  return *editor_;
}

void WaypointCommands::WriteSettings() {
  notes_.Settings.Write(ini_);
  // The editor has settings of its own only if it was ever made.
  if (editor_) editor_->WriteSettings();
}

void WaypointCommands::AddThroughEditor() {
  if (!cursor_.onMap) return;
  AnnotationDocument::Lock lock(annotations_);
  annotations::AnnotationSet& set = annotations_.Set();
  // A negative slot means the set has no free place left.
  const int slot = set.GetNextAnnotation();
  if (slot < 0) {
    ui_.Message(maplib::MessageKind::Error,
                "Too many coordinates, can not add another. (uCartavo.TuTopo.NotePositionMap1Click)");
    return;
  }
  annotations::Annotation& a = set.Annotations[slot];
  a.InUse = true;
  a.Level = 0;
  a.Position = cursor_.latLon;
  a.RelText.clear();
  a.Style = set.Current.Style;
  a.Name.clear();
  a.Desc = set.Current.Desc;
  a.Note.clear();
  a.WhatsThis = " coordinate being entered by the user.";
  a.Kind = annotations::kKindUser;
  a.SourceFile = session_.Config.AnnotationFile.string();
  a.PassThrough = set.Current.PassThrough;
  // Filled before the conversion is tried, so the cache holds known values whatever TryLatLonToUTM
  // does.
  a.UTMCache = geodesy::UtmCoord{0, 0, -1, geodesy::kNAD27};
  geodesy::TryLatLonToUTM(a.Position, geodesy::kNAD27, -1, a.UTMCache);
  a.ScreenCache = annotations::ScreenPlacement{};
  // The note settings may rewrite Desc and Name before the editor shows them.
  notes_.AutoIncDec(a.Desc, a.Name);
  const QPoint at = view_.viewport()->mapToGlobal(cursor_.mouse);
  // The slot is kept only if the editor was accepted and left it in use. It then becomes the
  // template for the next add. Otherwise the slot is freed, so a cancelled add leaves nothing
  // behind.
  if (Editor().EditAnnotation(slot, WaypointEditor::Page::Simple, at) == QDialog::Accepted &&
      set.Annotations[slot].InUse) {
    set.Current = set.Annotations[slot];
    set.SetModified();
    set.Annotations[slot].WhatsThis = "a coordinate entered by the user.";
  } else {
    set.FreeSlot(slot);
  }
  annotations_.Redraw();
}

void WaypointCommands::QuickAdd() {
  if (!cursor_.onMap) return;
  AnnotationDocument::Lock lock(annotations_);
  annotations::AnnotationSet& set = annotations_.Set();
  annotations::Annotation& current = set.Current;
  // current refers to set.Current, so the texts made here stay there and shape the next quick add.
  notes_.QuickAddTexts(cursor_.latLon, annotations_.Environment().Display, current.Desc, current.Name);
  int slot = -1;
  // Modified only when the add succeeded; the redraw happens either way.
  if (set.AddAnnotation(slot, current.Name, current.Desc, annotations::kKindUser, cursor_.latLon,
                        " user entered waypoint.", current.Style, current.Note))
    set.SetModified();
  annotations_.Redraw();
}

void WaypointCommands::EditNearest(const QPoint& p) {
  // The view pixel is passed straight to NearestWaypoint.
  const int slot = annotations::NearestWaypoint(annotations_.Set(), p.x(), p.y());
  if (slot < 0) {
    ui_.Message(maplib::MessageKind::Information, "There is not a nearby annotation, try moving closer.");
    return;
  }
  EditWaypointNumber(slot, view_.viewport()->mapToGlobal(p));
}

int WaypointCommands::EditWaypointNumber(int slot, const QPoint& at) {
  annotations::AnnotationSet& set = annotations_.Set();
  // An out-of-range or unused slot gives Rejected without showing anything.
  if (slot < 0 || slot > annotations::kLastSlot || !set.Annotations[slot].InUse) return QDialog::Rejected;
  // Slots below kFirstGeneralSlot are system annotations. After confirmation a user copy is added,
  // the original is freed, and the editor works on the copy. The copy is taken by value because
  // its slot is freed.
  if (slot < annotations::kFirstGeneralSlot) {
    if (!ui_.Confirm("This annotation is a System Annotation and can not be changed, would you like to change it to "
                     "a User Annotation and edit it?"))
      return QDialog::Rejected;
    const annotations::Annotation system = set.Annotations[slot];
    int copy = -1;
    if (!set.AddAnnotation(copy, system.Name, system.Desc, annotations::kKindUser, system.Position, "User Annotation",
                           system.Style, system.Note))
      return QDialog::Rejected;
    set.FreeSlot(slot);
    slot = copy;
  }
  WaypointEditor& editor = Editor();
  const int result = editor.EditAnnotation(slot, WaypointEditor::Page::Details, at);
  // Only an accepted edit that the editor reports as modified counts as a change.
  const bool changed = result == QDialog::Accepted && editor.Modified();
  if (changed) set.SetModified();
  // Saving and reading again is needed only when NeedsRereadAfterEdit says so for an annotation
  // still in use; otherwise a redraw is enough.
  if (changed && set.Annotations[slot].InUse &&
      NeedsRereadAfterEdit(set, slot, set.IsModified(), editor.PositionChanged()))
    annotations_.SaveAndReread();
  else
    annotations_.Redraw();
  return result;
}

bool WaypointCommands::SetLabelPosition(const QPoint& p, int digit) {
  // Digits without a direction give a negative value, and nothing changes.
  const int direction = LabelDirectionOfKeypadDigit(digit);
  if (direction < 0) return false;
  annotations::AnnotationSet& set = annotations_.Set();
  const int slot = annotations::NearestWaypoint(set, p.x(), p.y());
  if (slot < 0) return false;
  set.Annotations[slot].Style.Text.TextDirection = static_cast<uint8_t>(direction);
  set.SetModified();
  annotations_.Redraw();
  return true;
}

void WaypointCommands::OpenLink(int slot) {
  const annotations::AnnotationSet& set = annotations_.Set();
  // The slot is only range-checked here.
  if (slot < 0 || slot > annotations::kLastSlot) return;
  const annotations::Annotation& a = set.Annotations[slot];
  // The annotation's own source file is used when it has one, otherwise the session's annotation
  // file.
  OpenAnnotationLink(ui_, a.Style.Link, a.SourceFile.empty() ? session_.Config.AnnotationFile.string() : a.SourceFile);
}

}  // namespace viewer
