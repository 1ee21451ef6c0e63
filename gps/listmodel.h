#pragma once
// The coordinate list as the main window edits it: its lines and which are selected,
// and the rules of the window's commands that need no window: merging what was loaded,
// cut, paste, the edit dialog's fields, and which commands the update timer enables.
#include <functional>
#include <string>
#include <vector>

#include "gps/coordinatelist.h"

namespace gps {

class CoordinateListModel {
 public:
  const CoordinateList& Lines() const { return lines_; }
  bool IsSelected(size_t i) const { return selected_[i]; }
  size_t Size() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }

  void Select(size_t i, bool on) { selected_.at(i) = on; }
  void SelectAll(bool on = true);
  size_t SelectedCount() const;
  CoordinateList SelectedLines() const;

  // What was loaded: it replaces the list unless `append`; then every line is selected.
  void Merge(const CoordinateList& loaded, bool append);
  // One line at the end (a quick add), not selected.
  void Append(const std::string& line);
  void DeleteSelected();
  // Pasted lines: everything unselected, the lines inserted at `at` (at most the end)
  // and selected.
  void InsertSelected(size_t at, const CoordinateList& lines);
  // A line changed in place and selected.
  void Replace(size_t i, const std::string& line);
  // The names of the whole list resolved; the selection stays.
  void ResolveAllNames(const std::function<void(const std::string&)>& status = {});

 private:
  CoordinateList lines_;
  std::vector<bool> selected_;
};

// "Edit Coordinate": the dialog's five values. The line choice: 0 "Line Off", 1 "Line
// ON", 2 "Line Begin" (line states 1, 2, 3; any other state shows "Line Off").
struct EditFields {
  std::string Location, Name, Description, Notes;
  int LineChoice = 0;
};
EditFields EditFieldsOf(const std::string& line);
// The line rebuilt: the name resolved ("W00001" when empty, at most 6 characters), every
// ";" taken out of the description and the notes; a location that cannot be read keeps
// the old one.
std::string EditedLine(const std::string& old, const EditFields& fields);

// What the update timer enables and shows while no transfer holds the window.
struct CommandStates {
  bool LoadFromViewer = false;                                    // the viewer runs
  bool SaveToViewer = false;                                      // it runs and the list is not empty
  bool AppendBox = false, SaveToFile = false, SaveToGps = false;  // the list is not empty
  bool EraseVisible = false;      // brands that can erase all waypoints (Lowrance, Brunton)
  bool IconGroupVisible = false;  // brands that take an icon (Lowrance, Garmin, Magellan)
};
CommandStates CommandStatesFor(bool viewerAlive, bool listEmpty, int brand);

// Before a save: an empty list cannot be saved; a list without selection asks.
enum class SaveCheck { Go, NothingToSave, AskToSelectAll };
SaveCheck CheckBeforeSave(const CoordinateListModel& list);

}  // namespace gps
