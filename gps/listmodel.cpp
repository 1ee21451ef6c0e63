/*
 * Keeps the list's lines and a parallel vector of selection flags, and carries out the window's
 * list commands on them. Every method that changes the number of lines changes selected_ with it,
 * so flag i always belongs to line i. The free functions convert a line to and from the edit
 * dialog's fields through SplitLine and JoinLine, decide which commands are enabled, and check a
 * list before a save.
 */
#include "gps/listmodel.h"

#include <algorithm>

#include "annotations/waypointnames.h"

namespace gps {

void CoordinateListModel::SelectAll(bool on) { std::fill(selected_.begin(), selected_.end(), on); }

size_t CoordinateListModel::SelectedCount() const {
  return static_cast<size_t>(std::count(selected_.begin(), selected_.end(), true));
}

CoordinateList CoordinateListModel::SelectedLines() const {
  CoordinateList out;
  // The two vectors are indexed together, which relies on their sizes staying equal.
  for (size_t i = 0; i < lines_.size(); ++i)
    if (selected_[i]) out.push_back(lines_[i]);
  return out;
}

void CoordinateListModel::Merge(const CoordinateList& loaded, bool append) {
  if (!append) lines_.clear();
  lines_.insert(lines_.end(), loaded.begin(), loaded.end());
  // Every line ends up selected, including the earlier lines when appending.
  selected_.assign(lines_.size(), true);
}

void CoordinateListModel::Append(const std::string& line) {
  lines_.push_back(line);
  selected_.push_back(false);
}

void CoordinateListModel::DeleteSelected() {
  CoordinateList kept;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!selected_[i]) kept.push_back(lines_[i]);
  lines_ = std::move(kept);
  // The lines that remain all end up unselected.
  selected_.assign(lines_.size(), false);
}

void CoordinateListModel::InsertSelected(size_t at, const CoordinateList& lines) {
  // The position is clamped, so pasting at 10 into a list of 4 lines inserts at the end.
  at = std::min(at, lines_.size());
  // Clearing the selection first leaves only the pasted lines selected.
  SelectAll(false);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
  selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(at), lines.size(), true);
}

void CoordinateListModel::Replace(size_t i, const std::string& line) {
  // at() throws for an index past the end before selected_[i] is touched.
  lines_.at(i) = line;
  selected_[i] = true;
}

void CoordinateListModel::ResolveAllNames(const std::function<void(const std::string&)>& status) {
  ResolveNames(lines_, status);
}

EditFields EditFieldsOf(const std::string& line) {
  const LineFields f = SplitLine(line);
  EditFields e;
  e.Location = f.Position;
  e.Name = f.Name;
  e.Description = f.Description;
  e.Notes = f.Note;
  // States map to choices as follows: kLineTo gives 1, kLineBegins gives 2, and any other state
  // gives 0.
  e.LineChoice = f.State == kLineTo ? 1 : f.State == kLineBegins ? 2 : 0;
  return e;
}

std::string EditedLine(const std::string& old, const EditFields& e) {
  LineFields f = SplitLine(old);
  geodesy::LatLon ll;
  // A location that cannot be read keeps the old position text.
  if (ReadPositionField(e.Location, ll)) f.Position = PositionText(ll);
  f.Name = annotations::ResolveWaypointName(e.Name, "", "");
  const auto withoutSemicolons = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ';'), s.end());
    // Blanks are normalised only after the semicolons are removed, so "a ; b" loses its separator
    // and then its doubled blank.
    return NormaliseBlanks(s);
  };
  f.Description = withoutSemicolons(e.Description);
  f.Note = withoutSemicolons(e.Notes);
  // Any choice other than 1 or 2 gives kNoLine.
  f.State = e.LineChoice == 1 ? kLineTo : e.LineChoice == 2 ? kLineBegins : kNoLine;
  return JoinLine(f);
}

CommandStates CommandStatesFor(bool viewerAlive, bool listEmpty, int brand) {
  CommandStates s;
  s.LoadFromViewer = viewerAlive;
  s.SaveToViewer = viewerAlive && !listEmpty;
  s.AppendBox = s.SaveToFile = s.SaveToGps = !listEmpty;
  // Only brands 0 and 4 show Erase; brands 0, 1 and 2 show the icon group.
  s.EraseVisible = brand == 0 || brand == 4;
  s.IconGroupVisible = brand == 0 || brand == 1 || brand == 2;
  return s;
}

SaveCheck CheckBeforeSave(const CoordinateListModel& list) {
  // The empty check comes first, so an empty list never asks the user to select all.
  if (list.Empty()) return SaveCheck::NothingToSave;
  return list.SelectedCount() == 0 ? SaveCheck::AskToSelectAll : SaveCheck::Go;
}

}  // namespace gps
